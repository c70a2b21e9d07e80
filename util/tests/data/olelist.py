# Lists a compound file as olefile (an independent reader) sees it: one line per storage or
# stream, sorted by path; streams with their size and hex contents.
import sys
import olefile

ole = olefile.OleFileIO(sys.argv[1])
lines = []
for entry in ole.listdir(streams=True, storages=True):
    path = "/".join(entry)
    if ole.get_type(entry) == olefile.STGTY_STORAGE:
        lines.append("D " + path)
    else:
        data = ole.openstream(entry).read()
        lines.append("S %s %d %s" % (path, len(data), data.hex()))
with open(sys.argv[2], "w") as out:
    out.write("\n".join(sorted(lines)) + "\n")

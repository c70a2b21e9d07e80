/*
 * Lists the spooler's printers through CUPS and keeps a name-to-driver map, which Refresh rebuilds
 * through Assign.
 */
#include "util/utPrinterList.h"

#include <cups/cups.h>

#include "util/utStringConv.h"

utPrinterList::utPrinterList()
{
    Refresh();
}

void utPrinterList::Refresh()
{
    m_printers.clear();
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    Assign(count, dests);
    // Assign has made its own wide strings by now, so nothing in the map refers to the freed
    // destinations.
    cupsFreeDests(count, dests);
}

void utPrinterList::Assign(int count, const cups_dest_s* dests)
{
    m_printers.clear();
    for (int i = 0; i < count && dests; ++i) {
        const cups_dest_t& dest = dests[i];
        if (!dest.name || dest.instance)  // an instance is a set of options on a printer, not a printer
            continue;
        const char* driver = cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
        // A printer that reports no make and model is still listed, with an empty driver.
        m_printers[utUtf8ToWide(dest.name)] = driver ? utUtf8ToWide(driver) : std::wstring();
    }
}

bool utPrinterList::HasPrinter(const std::wstring& name) const
{
    return m_printers.count(name) != 0;
}

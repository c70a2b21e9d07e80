// The printers the spooler knows, by name, each with its driver (make and model). The machine
// output asks it whether a post-processor's printer exists.
#pragma once
#include <map>
#include <string>

struct cups_dest_s;

class utPrinterList {
public:
    // Lists the printers at once.
    utPrinterList();

    // Empties the list and fills it with the spooler's printers; left empty when the spooler
    // lists none or cannot be reached.
    void Refresh();
    // Fills the list from destinations already listed (count of them at dests).
    void Assign(int count, const cups_dest_s* dests);

    // True when a printer has exactly this name (letter case counts).
    bool HasPrinter(const std::wstring& name) const;
    const std::map<std::wstring, std::wstring>& GetPrinters() const { return m_printers; }

private:
    std::map<std::wstring, std::wstring> m_printers;  // name -> driver
};

// The printers the spooler knows, by name, each with its driver (make and model). The machine
// output asks it whether a post-processor's printer exists.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

class utPrinterList {
public:
    // Lists the printers at once.
    utPrinterList();

    // Empties the list and fills it with the spooler's printers; left empty when the spooler
    // lists none or cannot be reached.
    void Refresh();
    // Fills the list from printers already listed: name and driver, in UTF-8.
    void Assign(const std::vector<std::pair<std::string, std::string>>& printers);

    // True when a printer has exactly this name (letter case counts).
    bool HasPrinter(const std::wstring& name) const;
    const std::map<std::wstring, std::wstring>& GetPrinters() const { return m_printers; }

private:
    std::map<std::wstring, std::wstring> m_printers;  // name -> driver
};

/*
 * Keeps the spooler's queues as a wide-string map from name to driver: the constructor calls
 * Refresh, which feeds ListPrintQueues to Assign, and HasPrinter looks names up exactly.
 */
#include "platform/printing/utPrinterList.h"

#include "platform/WideText.h"
#include "platform/printing/PrintQueues.h"

utPrinterList::utPrinterList()
{
    Refresh();
}

void utPrinterList::Refresh()
{
    Assign(ListPrintQueues());
}

void utPrinterList::Assign(const std::vector<std::pair<std::string, std::string>>& printers)
{
    m_printers.clear();
    for (const auto& [name, driver] : printers)
        m_printers[Utf8ToWide(name)] = Utf8ToWide(driver);
}

bool utPrinterList::HasPrinter(const std::wstring& name) const
{
    return m_printers.count(name) != 0;
}

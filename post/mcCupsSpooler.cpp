#include "post/mcCupsSpooler.h"

#include <cups/cups.h>

#include "util/utPrinterList.h"
#include "util/utStringConv.h"

mcCupsSpooler::~mcCupsSpooler()
{
    if (m_job > 0)
        Abort();
}

bool mcCupsSpooler::OpenPrinter(const std::wstring& printer)
{
    m_printer = utWideToUtf8(printer);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_printer.c_str(), nullptr);
    if (!dest) {
        m_printer.clear();
        return false;
    }
    cupsFreeDests(1, dest);
    return true;
}

bool mcCupsSpooler::StartDoc(const std::wstring& title)
{
    if (m_printer.empty())
        return false;
    m_title = utWideToUtf8(title);
    m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_printer.c_str(), m_title.c_str(), 0, nullptr);
    return m_job > 0;
}

bool mcCupsSpooler::StartPage()
{
    if (m_job <= 0)
        return false;
    m_documentOpen = cupsStartDocument(CUPS_HTTP_DEFAULT, m_printer.c_str(), m_job, m_title.c_str(),
                                       CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    return m_documentOpen;
}

bool mcCupsSpooler::Write(const char* data, size_t size)
{
    return m_documentOpen && cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size) == HTTP_STATUS_CONTINUE;
}

bool mcCupsSpooler::EndPage()
{
    if (!m_documentOpen)
        return false;
    m_documentOpen = false;
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, m_printer.c_str()) == IPP_STATUS_OK;
}

bool mcCupsSpooler::EndDoc()
{
    // The job is complete once its one document is finished.
    const bool ok = m_job > 0;
    m_job = 0;
    return ok;
}

bool mcCupsSpooler::ClosePrinter()
{
    const bool ok = !m_printer.empty();
    m_printer.clear();
    return ok;
}

void mcCupsSpooler::Abort()
{
    if (m_documentOpen)
        cupsFinishDocument(CUPS_HTTP_DEFAULT, m_printer.c_str());
    m_documentOpen = false;
    if (m_job > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_printer.c_str(), m_job, 0);
    m_job = 0;
    m_printer.clear();
}

std::vector<std::pair<std::wstring, std::wstring>> mcCupsSpooler::ListPrinters()
{
    utPrinterList printers;
    return {printers.GetPrinters().begin(), printers.GetPrinters().end()};
}

/*
 * Sends one raw document to a CUPS queue through a RawPrintJob; a printer must be opened before
 * StartDoc creates the job, and StartPage and EndPage bracket the job's document.
 */
#include "post/mcCupsSpooler.h"

#include "platform/printing/utPrinterList.h"
#include "util/utStringConv.h"

bool mcCupsSpooler::OpenPrinter(const std::wstring& printer)
{
    m_printer = utWideToUtf8(printer);
    // An unknown queue clears the name again, because StartDoc takes an empty name to mean that no
    // printer is open.
    if (!RawPrintJob::QueueExists(m_printer)) {
        m_printer.clear();
        return false;
    }
    return true;
}

bool mcCupsSpooler::StartDoc(const std::wstring& title)
{
    if (m_printer.empty())
        return false;
    return m_job.Create(m_printer, utWideToUtf8(title));
}

bool mcCupsSpooler::StartPage()
{
    return m_job.StartDocument();
}

bool mcCupsSpooler::Write(const char* data, size_t size)
{
    return m_job.Write(data, size);
}

bool mcCupsSpooler::EndPage()
{
    return m_job.FinishDocument();
}

bool mcCupsSpooler::EndDoc()
{
    // The job is complete once its one document is finished.
    const bool ok = m_job.IsCreated();
    // The answer is read before Forget, after which the job need not count as created.
    m_job.Forget();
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
    m_job.Cancel();
    m_printer.clear();
}

std::vector<std::pair<std::wstring, std::wstring>> mcCupsSpooler::ListPrinters()
{
    utPrinterList printers;
    return {printers.GetPrinters().begin(), printers.GetPrinters().end()};
}

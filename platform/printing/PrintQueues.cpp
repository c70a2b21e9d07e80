/*
 * Lists CUPS destinations as name and driver pairs, and sends one raw document per job over the
 * default CUPS connection. A job runs in the order Create, StartDocument, Write as often as
 * needed, FinishDocument; m_job above zero marks a job still to be cancelled, m_documentOpen a
 * document still taking data. Forget after FinishDocument keeps the destructor from cancelling the
 * job.
 */
#include "platform/printing/PrintQueues.h"

#include <cups/cups.h>

std::vector<std::pair<std::string, std::string>> ListPrintQueues()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The names and drivers are copied into the result before cupsFreeDests releases the list they
    // point into.
    auto queues = PrintQueuesOf(count, dests);
    cupsFreeDests(count, dests);
    return queues;
}

std::vector<std::pair<std::string, std::string>> PrintQueuesOf(int count, const cups_dest_s* dests)
{
    std::vector<std::pair<std::string, std::string>> queues;
    for (int i = 0; i < count && dests; ++i) {
        const cups_dest_t& dest = dests[i];
        if (!dest.name || dest.instance)
            continue;
        const char* driver = cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
        queues.emplace_back(dest.name, driver ? driver : "");
    }
    return queues;
}

RawPrintJob::~RawPrintJob()
{
    if (m_job > 0)
        Cancel();
}

bool RawPrintJob::QueueExists(const std::string& queue)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

bool RawPrintJob::Create(const std::string& queue, const std::string& title)
{
    m_queue = queue;
    m_title = title;
    m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.c_str(), m_title.c_str(), 0, nullptr);
    return m_job > 0;
}

bool RawPrintJob::StartDocument()
{
    if (m_job <= 0)
        return false;
    m_documentOpen = cupsStartDocument(CUPS_HTTP_DEFAULT, m_queue.c_str(), m_job, m_title.c_str(),
                                       CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    return m_documentOpen;
}

bool RawPrintJob::Write(const char* data, size_t size)
{
    return m_documentOpen && cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size) == HTTP_STATUS_CONTINUE;
}

bool RawPrintJob::FinishDocument()
{
    if (!m_documentOpen)
        return false;
    // Cleared before the call, so a failed finish is not repeated by Cancel.
    m_documentOpen = false;
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.c_str()) == IPP_STATUS_OK;
}

void RawPrintJob::Cancel()
{
    // The document's request is ended before the cancel is sent, as both go over the same
    // connection.
    if (m_documentOpen)
        cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.c_str());
    m_documentOpen = false;
    if (m_job > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.c_str(), m_job, 0);
    m_job = 0;
}

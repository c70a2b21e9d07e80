// The machine's print spooler (CUPS, or the server in CUPS_SERVER): its queues, and raw jobs whose
// data goes to a queue unchanged. Names and titles are UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct cups_dest_s;

// The printers, name and driver ("printer-make-and-model", empty when not given), in the
// spooler's order; none when it lists none or cannot be reached.
std::vector<std::pair<std::string, std::string>> ListPrintQueues();
// The printers among destinations already listed (count of them at dests): an instance, a set of
// options on a printer, is no printer of its own.
std::vector<std::pair<std::string, std::string>> PrintQueuesOf(int count, const cups_dest_s* dests);

// A raw job on one queue: its one document is written block by block.
class RawPrintJob {
public:
    RawPrintJob() = default;
    // Cancels a job still open.
    ~RawPrintJob();
    RawPrintJob(const RawPrintJob&) = delete;
    RawPrintJob& operator=(const RawPrintJob&) = delete;

    // Whether the spooler has a queue of that name.
    static bool QueueExists(const std::string& queue);
    // A new job titled title on the queue; false when the spooler refused it.
    bool Create(const std::string& queue, const std::string& title);
    bool StartDocument();
    bool Write(const char* data, size_t size);
    // The job is complete once its one document is finished.
    bool FinishDocument();
    bool IsCreated() const { return m_job > 0; }
    // Forgets a finished job.
    void Forget() { m_job = 0; }
    // Finishes an open document and cancels the job.
    void Cancel();

private:
    std::string m_queue;
    std::string m_title;
    int m_job = 0;
    bool m_documentOpen = false;
};

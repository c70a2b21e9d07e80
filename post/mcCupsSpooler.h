// Raw printing through CUPS: the job's data goes to the queue unchanged (CUPS_FORMAT_RAW); a
// printer's driver is its "printer-make-and-model".
#pragma once
#include "platform/printing/PrintQueues.h"
#include "post/mcPrintSpooler.h"

// The CUPS spooler of the machine (or of the server in CUPS_SERVER).
class mcCupsSpooler : public mcPrintSpooler {
public:
    bool OpenPrinter(const std::wstring& printer) override;
    bool StartDoc(const std::wstring& title) override;
    bool StartPage() override;
    bool Write(const char* data, size_t size) override;
    bool EndPage() override;
    bool EndDoc() override;
    bool ClosePrinter() override;
    void Abort() override;
    std::vector<std::pair<std::wstring, std::wstring>> ListPrinters() override;

private:
    std::string m_printer;
    RawPrintJob m_job;
};

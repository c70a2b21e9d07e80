// Raw printing of a machine file to a printer queue, step by step so that each failure can be
// told apart, and the list of printers a user can choose from.
#pragma once
#include <string>
#include <utility>
#include <vector>

class mcPrintSpooler {
public:
    virtual ~mcPrintSpooler() = default;
    virtual bool OpenPrinter(const std::wstring& printer) = 0;
    // A job titled title whose data goes to the printer unchanged.
    virtual bool StartDoc(const std::wstring& title) = 0;
    virtual bool StartPage() = 0;
    virtual bool Write(const char* data, size_t size) = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    virtual bool ClosePrinter() = 0;
    // Gives up a job after a failed write and closes the printer.
    virtual void Abort() = 0;
    // The printers, name and driver (make and model), in the spooler's order.
    virtual std::vector<std::pair<std::wstring, std::wstring>> ListPrinters() = 0;
};

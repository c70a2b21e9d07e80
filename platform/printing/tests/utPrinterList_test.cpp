// The printer list: the spooler's printers by exact name, each with its driver.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/printing/PrintQueues.h"
#include "platform/printing/utPrinterList.h"

namespace {
// Sets an environment variable for the test's scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied into a string, since setenv may invalidate what getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the literals used below do.
    const char* m_name;
    std::optional<std::string> m_old;
};
}  // namespace

TEST(PrinterList, ExactNamesWithTheirDrivers)
{
    cups_dest_t* dests = nullptr;
    // cupsAddDest returns the new count and may move the array, so count is carried from call to
    // call, and the laser entry is looked up after the last add.
    int count = cupsAddDest("Shop_Laser", nullptr, 0, &dests);
    count = cupsAddDest("plotter", nullptr, count, &dests);
    count = cupsAddDest("plotter", "draft", count, &dests);  // an instance is no extra printer
    count = cupsAddDest("Fräse", nullptr, count, &dests);
    cups_dest_t* laser = cupsGetDest("Shop_Laser", nullptr, count, dests);
    laser->num_options = cupsAddOption("printer-make-and-model", "Generic PCL Laser", laser->num_options, &laser->options);

    utPrinterList list;
    list.Assign(PrintQueuesOf(count, dests));
    cupsFreeDests(count, dests);
    // Four destinations went in; plotter/draft has an instance and is left out, which leaves
    // three.
    EXPECT_EQ(list.GetPrinters().size(), 3u);
    EXPECT_EQ(list.GetPrinters().at(L"Shop_Laser"), L"Generic PCL Laser");
    EXPECT_EQ(list.GetPrinters().at(L"plotter"), L"");
    EXPECT_TRUE(list.HasPrinter(L"Shop_Laser"));
    EXPECT_TRUE(list.HasPrinter(L"Fr\u00e4se"));
    EXPECT_FALSE(list.HasPrinter(L"shop_laser"));
    EXPECT_FALSE(list.HasPrinter(L"Shop_Lase"));
}

TEST(PrinterList, UnreachableSpoolerListsNothing)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentu-printing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // Set before the list is built, because its constructor queries the spooler at once.
        ScopedEnv server("CUPS_SERVER", (folder / "no-such-socket").string());
        ScopedEnv home("HOME", folder.string());  // no lpoptions of the user's
        utPrinterList list;
        EXPECT_TRUE(list.GetPrinters().empty());
        EXPECT_FALSE(RawPrintJob::QueueExists("anything"));
        RawPrintJob job;
        EXPECT_FALSE(job.Create("anything", "Job"));
        // After the refused Create the job number is not above zero, so StartDocument returns
        // before calling CUPS and m_documentOpen stays false, which makes Write and FinishDocument
        // fail in turn.
        EXPECT_FALSE(job.StartDocument());
        EXPECT_FALSE(job.Write("G0", 2));
        EXPECT_FALSE(job.FinishDocument());
    }
    std::filesystem::remove_all(folder);
}

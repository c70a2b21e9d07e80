// The application services of a test program that runs the computing core without the
// application shell: a working count, the built-in title, the job's units as a plain flag, a
// settable geometry-fixing timeout, no main window and no open job. The job's material block
// belongs to the tools (mcJobServices): a test program of a floor that has one derives from this
// class and that role (tools/tests/mcTestAppServices.h); asking for the block here stops the test
// program.
#pragma once
#include <gtest/gtest.h>

#include <mutex>

#include "util/utAppServices.h"

class utTestAppServices : public utAppServices {
public:
    void SetWorking(bool on) override
    {
        if (on)
            ++m_working;
        else if (m_working > 0)
            --m_working;
    }
    int GetWorkingCount() const override { return m_working; }
    std::wstring GetTitle() const override { return DefaultTitle; }
    void SetSplashCloser(std::function<void()> closer) override
    {
        std::lock_guard lock(m_mutex);
        m_splashCloser = std::move(closer);
    }
    void HideSplash() override
    {
        std::function<void()> closer;
        {
            std::lock_guard lock(m_mutex);
            closer = m_splashCloser;
        }
        if (closer)
            closer();
    }
    utWindowHandle* GetMainWnd() const override { return m_mainWnd; }
    void SetMainWnd(utWindowHandle* wnd) override { m_mainWnd = wnd; }
    bool IsJobMetric() const override { return m_metric; }
    void SetJobMetric(bool metric) { m_metric = metric; }
    std::wstring GetUnitLabel() const override { return IsJobMetric() ? L"mm" : L"inches"; }
    bool HasOpenCadDoc() const override { return false; }
    int GetToolpathGeometryFixingTimeout() const override { return m_timeout; }
    void SetToolpathGeometryFixingTimeout(int seconds) { m_timeout = seconds; }
    void QueueOnUi(std::function<void()> work) override { work(); }

private:
    int m_working = 0;
    bool m_metric = true;
    int m_timeout = DefaultGeometryFixingTimeout;
    utWindowHandle* m_mainWnd = nullptr;
    mutable std::mutex m_mutex;
    std::function<void()> m_splashCloser;
};

// The services every test of the program runs with: installed before the first test, over any
// that the program's own start-up installed (utTestAppServicesHost.cpp).
utTestAppServices& TestAppServices();

// Installs services before the first test of the program and puts the previous ones back after
// the last; call it during static initialisation.
inline ::testing::Environment* utInstallAppServicesForTests(utAppServices& services)
{
    class Host : public ::testing::Environment {
    public:
        explicit Host(utAppServices& services) : m_services(services) {}
        void SetUp() override
        {
            m_previous = FindAppServices();
            SetAppServices(&m_services);
        }
        void TearDown() override { SetAppServices(m_previous); }

    private:
        utAppServices& m_services;
        utAppServices* m_previous = nullptr;
    };
    return ::testing::AddGlobalTestEnvironment(new Host(services));
}

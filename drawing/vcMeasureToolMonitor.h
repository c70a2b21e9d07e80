// What hears the measure tool: every monitor of the program is in one chain, the newest first.
// A monitor joins the chain when it is made and leaves it when it goes.
#pragma once

class vcMeasureTool;

class vcMeasureToolMonitor {
public:
    vcMeasureToolMonitor();
    virtual ~vcMeasureToolMonitor();
    vcMeasureToolMonitor(const vcMeasureToolMonitor&) = delete;
    vcMeasureToolMonitor& operator=(const vcMeasureToolMonitor&) = delete;

    // The tool's points, span or state changed.
    virtual void MeasurementChanged(vcMeasureTool* /*tool*/) {}
    // The user asked to end measuring; a monitor that handles it answers true.
    virtual bool CloseRequested(vcMeasureTool* /*tool*/) { return false; }

    static vcMeasureToolMonitor* GetHead();
    vcMeasureToolMonitor* GetNext() const { return m_next; }

    // Tells every monitor, in chain order.
    static void NotifyChanged(vcMeasureTool* tool);
    // Asks the monitors in chain order until one answers true; false when none did.
    static bool RequestClose(vcMeasureTool* tool);

private:
    vcMeasureToolMonitor* m_next = nullptr;
};

/*
 * Keeps the monitors in a singly linked chain that starts at one shared head. Construction puts a
 * monitor in front, destruction takes it out, and notices and close requests walk from the head.
 */
#include "drawing/vcMeasureToolMonitor.h"

namespace {
vcMeasureToolMonitor*& Head()
{
    static vcMeasureToolMonitor* head = nullptr;
    return head;
}
}  // namespace

vcMeasureToolMonitor::vcMeasureToolMonitor() : m_next(Head())
{
    Head() = this;
}

vcMeasureToolMonitor::~vcMeasureToolMonitor()
{
    // Walks the links instead of the monitors, so that removing the first one updates the head
    // just as removing a later one updates its predecessor.
    for (vcMeasureToolMonitor** link = &Head(); *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

vcMeasureToolMonitor* vcMeasureToolMonitor::GetHead()
{
    return Head();
}

void vcMeasureToolMonitor::NotifyChanged(vcMeasureTool* tool)
{
    // The next link is taken first: a monitor may leave the chain while it is told.
    for (vcMeasureToolMonitor* monitor = Head(); monitor;) {
        vcMeasureToolMonitor* next = monitor->m_next;
        monitor->MeasurementChanged(tool);
        monitor = next;
    }
}

bool vcMeasureToolMonitor::RequestClose(vcMeasureTool* tool)
{
    for (vcMeasureToolMonitor* monitor = Head(); monitor;) {
        vcMeasureToolMonitor* next = monitor->m_next;
        if (monitor->CloseRequested(tool))
            return true;
        monitor = next;
    }
    return false;
}

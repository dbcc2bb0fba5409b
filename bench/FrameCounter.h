#pragma once

#include <QEvent>
#include <QObject>

// Counts a window's update requests, once installed as its event filter:
// each is a frame the event loop painted.
class FrameCounter : public QObject {
public:
    int frames = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return QObject::eventFilter(watched, event);
    }
};

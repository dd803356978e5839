// Counts the paint events of the widgets it is installed on, or of every
// widget when installed on the application. Shared by the window tests and
// the window benchmark.
#pragma once

#include <QEvent>
#include <QObject>

class PaintCounter : public QObject {
public:
    long paints = 0;

    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

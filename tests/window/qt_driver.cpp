// The window suites' driver for the Qt front end: the real TForm1, events
// through QTest (the mouse through the window, which finds the widget under
// the pointer), read back through the widgets.

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "app/qt/window_events.h"
#include "tests/window/qt_driver.h"
#include "ui/qt/form1.h"
#include "ui/qt/paint_counter.h"

namespace windowtest {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string U(const QString& text) { return text.toStdString(); }

measure::Colour FromQColor(const QColor& c)
{
    return {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
            static_cast<unsigned char>(c.blue())};
}

class QtBoxes : public Boxes {
public:
    explicit QtBoxes(std::function<void()> whileOpen) : whileOpen_(std::move(whileOpen))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeActiveBox(); });
        timer_.start();
    }
    const std::vector<SeenBox>& seen() const override { return seen_; }

private:
    void closeActiveBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        SeenBox s{U(box->windowTitle()), U(box->text()), box->icon() == QMessageBox::Critical, {}};
        for (QAbstractButton* b : box->buttons())
            s.buttons.push_back(U(b->text()));
        seen_.push_back(s);
        if (whileOpen_)
            whileOpen_();
        box->button(QMessageBox::Ok)->click();
    }

    std::function<void()> whileOpen_;
    QTimer timer_;
    std::vector<SeenBox> seen_;
};

// The paints of the window and every widget in it.
class QtRedraws : public Redraws {
public:
    explicit QtRedraws(QWidget& form) : widgets_(form.findChildren<QWidget*>())
    {
        widgets_.push_back(&form);
        for (QWidget* w : widgets_)
            w->installEventFilter(&counter_);
    }
    ~QtRedraws() override
    {
        for (QWidget* w : widgets_)
            w->removeEventFilter(&counter_);
    }
    long count() const override { return counter_.paints; }

private:
    QList<QWidget*> widgets_;
    ui::PaintCounter counter_;
};

class QtDriver : public Driver {
public:
    explicit QtDriver(measure::State& state) : form_(state) {}
    ~QtDriver() override { form_.close(); }

    measure::Controls& controls() override { return form_; }
    void bindWindowEvents(measure::State& state) override { app::BindWindowEvents(form_, state); }
    bool show() override
    {
        form_.show();
        return QTest::qWaitForWindowActive(&form_);
    }
    void close() override { form_.close(); }
    // Qt lets no close() through while one runs; the window system's request
    // comes as an event.
    void requestClose() override { QCoreApplication::postEvent(&form_, new QCloseEvent); }
    bool waitClosed() override
    {
        return waitFor([&] { return !form_.isVisible(); }, 5000);
    }
    bool isOpen() const override { return form_.isVisible(); }
    bool resize(int width, int height) override
    {
        form_.showMaximized();
        form_.resize(width, height);
        return waitFor([&] { return form_.size() == QSize(width, height); }, 5000);
    }
    std::string title() const override { return U(form_.windowTitle()); }
    bool hasIcon() const override { return !form_.windowIcon().isNull(); }
    bool switchAwayAndBack() override
    {
        QWidget other;
        other.show();
        other.activateWindow();
        if (!QTest::qWaitForWindowActive(&other))
            return false;
        form_.activateWindow();
        return QTest::qWaitForWindowActive(&form_);
    }
    std::string programName() const override { return U(QCoreApplication::applicationName()); }
    bool timerEnabled() const override { return form_.Timer1->isEnabled(); }
    void setOnClose(std::function<void()> onClose) override { form_.OnClose = std::move(onClose); }

    bool exists(const std::string& name) const override { return find(name) != nullptr; }
    Place place(const std::string& name) const override
    {
        const QRect r = widget(name)->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    std::string text(const std::string& name) const override
    {
        QWidget* w = widget(name);
        if (auto* label = qobject_cast<QLabel*>(w))
            return U(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return U(button->text());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return U(edit->text());
        return {};
    }
    bool enabled(const std::string& name) const override { return widget(name)->isEnabled(); }
    bool visible(const std::string& name) const override { return !widget(name)->isHidden(); }
    FontSeen font(const std::string& name) const override
    {
        const QFont f = widget(name)->font();
        return {U(f.family()), f.pixelSize(), f.bold()};
    }
    measure::Colour colour(const std::string& name) const override
    {
        QWidget* w = widget(name);
        if (auto* panel = dynamic_cast<ui::TPanel*>(w))
            return FromQColor(panel->colour());
        return FromQColor(w->palette().color(QPalette::WindowText));
    }
    int valueFontSize(int ch) const override { return form_.Anzeige[static_cast<std::size_t>(ch)]->fontSize(); }
    int pixelsOf(const std::string& name, measure::Colour colour, int inset) override
    {
        QWidget* w = widget(name);
        const QRect area(w->mapTo(&form_, QPoint(0, 0)), w->size());
        const QImage image = form_.grab(area.adjusted(inset, inset, -inset, -inset)).toImage();
        const QRgb wanted = qRgb(colour.r, colour.g, colour.b);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == (wanted & 0xffffff);
        return count;
    }
    int hintDelayMs() const override { return form_.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay); }
    int hintDurationMs() const override { return form_.Nullen_[0]->toolTipDuration(); }

    void onClick(const std::string& button, std::function<void()> handler) override
    {
        as<ui::TButton>(button)->OnClick = std::move(handler);
    }
    void onExit(const std::string& edit, std::function<void()> handler) override
    {
        as<ui::TEdit>(edit)->OnExit = std::move(handler);
    }
    void onKeyPress(const std::string& edit, std::function<void(char16_t&)> handler) override
    {
        as<ui::TEdit>(edit)->OnKeyPress = std::move(handler);
    }

    std::string focused() const override
    {
        QWidget* f = QApplication::focusWidget();
        if (!f)
            return {};
        return f == &form_ ? "Form1" : U(f->objectName());
    }
    // In the active window: the operator's window is back in front first.
    void setFocus(const std::string& name) override
    {
        if (!form_.isActiveWindow()) {
            form_.activateWindow();
            if (!QTest::qWaitForWindowActive(&form_))
                throw std::runtime_error("the window does not come back to the front");
        }
        widget(name)->setFocus(Qt::OtherFocusReason);
    }
    void selectAll(const std::string& edit) override { as<QLineEdit>(edit)->selectAll(); }
    void press(Key key, bool shift) override
    {
        static constexpr Qt::Key kKeys[] = {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace};
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form_;
        QTest::keyClick(target, kKeys[static_cast<int>(key)], shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
    void type(const std::string& text) override
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form_;
        QTest::keyClicks(target, Q(text));
    }
    void click(const std::string& name) override
    {
        QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, {}, centre(name));
    }
    void hover(const std::string& name) override { QTest::mouseMove(form_.windowHandle(), centre(name)); }
    void moveMouseAway() override
    {
        QTest::mouseMove(form_.windowHandle(), QPoint(form_.width() - 2, form_.height() - 2));
        QToolTip::hideText();
    }
    std::string visibleHint() const override { return QToolTip::isVisible() ? U(QToolTip::text()) : std::string(); }
    std::pair<int, int> selection(const std::string& edit) const override
    {
        auto* e = as<QLineEdit>(edit);
        if (!e->hasSelectedText())
            return {e->cursorPosition(), e->cursorPosition()};
        return {e->selectionStart(), e->selectionEnd()};
    }

    bool waitFor(const std::function<bool()>& pred, int timeoutMs) override
    {
        return QTest::qWaitFor(pred, timeoutMs);
    }
    void pump(int ms) override { QTest::qWait(ms); }
    // The paints have stopped: none arrived for 50 ms.
    bool settleRedraws() override
    {
        QtRedraws paints(form_);
        QElapsedTimer clock;
        clock.start();
        long seen = paints.count();
        qint64 since = 0;
        return waitFor(
            [&] {
                if (paints.count() != seen) {
                    seen = paints.count();
                    since = clock.elapsed();
                }
                return clock.elapsed() - since >= 50;
            },
            5000);
    }
    std::unique_ptr<Redraws> countRedraws() override { return std::make_unique<QtRedraws>(form_); }
    std::unique_ptr<Boxes> answerBoxes(std::function<void()> whileOpen) override
    {
        return std::make_unique<QtBoxes>(std::move(whileOpen));
    }

private:
    QWidget* find(const std::string& name) const
    {
        if (name == "Form1")
            return const_cast<ui::TForm1*>(&form_);
        return form_.findChild<QWidget*>(Q(name));
    }
    QWidget* widget(const std::string& name) const
    {
        QWidget* w = find(name);
        if (!w)
            throw std::out_of_range("no control named " + name);
        return w;
    }
    template <typename T>
    T* as(const std::string& name) const
    {
        auto* w = dynamic_cast<T*>(widget(name));
        if (!w)
            throw std::out_of_range(name + " is not of the kind asked for");
        return w;
    }
    QPoint centre(const std::string& name) const
    {
        QWidget* w = widget(name);
        return w->mapTo(&form_, w->rect().center());
    }

public:
    ui::TForm1 form_;
};

}  // namespace

ui::TForm1& QtForm(Driver& driver)
{
    return static_cast<QtDriver&>(driver).form_;
}

std::unique_ptr<Driver> MakeDriver(measure::State& state)
{
    return std::make_unique<QtDriver>(state);
}

}  // namespace windowtest

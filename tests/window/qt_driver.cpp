// The window suites' driver for the Qt front end: the real TForm1, events
// through QTest (the mouse through the window, which finds the widget under
// the pointer), read back through the widgets.

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/qt/window_events.h"
#include "tests/support/compiled_locales.h"
#include "tests/window/form_driver.h"
#include "tests/qt/gui_support.h"
#include "ui/description/description.h"
#include "ui/qt/form1.h"

// glibc's newlocale keeps a small copy of LOCPATH per call while that
// variable is set (only a decimal separator change sets it); LeakSanitizer is
// told it is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace windowtest {

namespace {

// Saves an environment variable and puts it back at the end.
class SavedVariable {
public:
    // Copies the value at once, since a later setenv may invalidate the pointer getenv returned.
    // The name itself is kept only as a pointer, so it must outlive the object; the callers here
    // pass literals.
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            value_ = v;
    }
    ~SavedVariable()
    {
        // A variable that was unset is removed again, not set to an empty string, because the two
        // can mean different things to the programs that read them.
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

// The user's numeric locale in the environment, changed for a while: "C" for
// the point, German for the comma, compiled from the system's locale sources
// into a private folder (LOCPATH), since only the C locale is installed here.
class NumericLocale {
public:
    // This body runs before the members are destroyed, so the folder goes first and the four
    // variables are put back after it. The error_code overload keeps a failed removal from
    // throwing out of a destructor.
    ~NumericLocale()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Returns false for any separator but comma and point, and when the German locale could not be
    // compiled. In both cases the environment is left as it was, because the variables are set
    // only after these checks.
    bool use(char32_t decimal)
    {
        const char* locale = decimal == U',' ? "de_DE.UTF-8" : decimal == U'.' ? "C" : nullptr;
        if (!locale)
            return false;
        // The compiled folder is kept until the object goes, so a test that switches comma, point,
        // comma compiles once.
        if (decimal == U',' && !velmorix_test::LocaleCompiled(dir_, locale)) {
            velmorix_test::CompileLocales(dir_, {"de_DE"});
            if (!velmorix_test::LocaleCompiled(dir_, locale))
                return false;
        }
        setenv("LOCPATH", dir_.c_str(), 1);
        // LC_ALL would override LC_NUMERIC, so it has to go for the new value to count. LANG goes
        // too, which leaves the other categories no locale of the user's to fall back on.
        unsetenv("LC_ALL");
        unsetenv("LANG");
        setenv("LC_NUMERIC", locale, 1);
        return true;
    }

private:
    SavedVariable lcAll_{"LC_ALL"}, lang_{"LANG"}, lcNumeric_{"LC_NUMERIC"}, locPath_{"LOCPATH"};
    // The process id in the name keeps test programs that run at the same time from removing each
    // other's folder.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("velmorix-test-locales-" + std::to_string(getpid()));
};

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string U(const QString& text) { return text.toStdString(); }

measure::Colour FromQColor(const QColor& c)
{
    return {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
            static_cast<unsigned char>(c.blue())};
}

// Turns what the BoxCloser recorded in Qt's types into the toolkit-free SeenBox that the shared
// suites compare.
class QtBoxes : public Boxes {
public:
    explicit QtBoxes(std::function<void()> whileOpen) : closer_(std::move(whileOpen)) {}
    const std::vector<SeenBox>& seen() const override
    {
        // Converts only the boxes that came since the last call: with one already in seen_ and two
        // in the closer, the loop starts at index 1. The returned reference is to the same vector
        // each time, but its elements may move when it grows.
        for (std::size_t i = seen_.size(); i < closer_.seen().size(); ++i) {
            const ::SeenBox& box = closer_.seen()[i];
            std::vector<std::string> buttons;
            for (const QString& b : box.buttons)
                buttons.push_back(U(b));
            seen_.push_back({U(box.title), U(box.text), box.icon == QMessageBox::Critical, buttons});
        }
        return seen_;
    }

private:
    BoxCloser closer_;
    mutable std::vector<SeenBox> seen_;
};

// The paints of the window and every widget in it.
class QtRedraws : public Redraws {
public:
    // findChildren goes through all levels but leaves out the form itself, hence the push_back.
    // The list is taken once: a widget created later is not counted, and one in the list must not
    // be deleted before this object, which holds plain pointers.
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
    const ui::PaintCounter& counter() const { return counter_; }

private:
    QList<QWidget*> widgets_;
    ui::PaintCounter counter_;
};

// Counts the activations a window is sent. The window's own handler runs
// in the same delivery, right after this filter.
class Activations : public QObject {
public:
    int count = 0;
    // Returning false lets the event go on to the window; true would swallow the activation.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

// QObject is the common base that names resolve to; as() then casts down to the button, edit or
// widget a call needs and throws std::out_of_range if the control is missing or of another kind.
class QtDriver : public FormDriver<ui::TForm1, QObject, ui::TButton, ui::TEdit> {
public:
    explicit QtDriver(measure::State& state) : FormDriver(state) {}
    // Closes the form while the driver is still whole, so close handlers run before locale_ and
    // the form are destroyed.
    ~QtDriver() override { form.close(); }

    void bindWindowEvents(measure::State& state) override { app::BindWindowEvents(form, state); }
    bool show() override
    {
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }
    void showOnly() override { form.show(); }
    void close() override { form.close(); }
    // Qt lets no close() through while one runs; the window system's request
    // comes as an event to the widget's window, which closes the widget when
    // its close event is accepted.
    void requestClose() override { QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent); }
    // A close that is refused leaves the form visible, so this returns false after five seconds.
    bool waitClosed() override
    {
        return waitFor([&] { return !form.isVisible(); }, 5000);
    }
    bool isOpen() const override { return form.isVisible(); }
    bool resize(int width, int height) override
    {
        form.showMaximized();
        form.resize(width, height);
        return waitFor([&] { return form.size() == QSize(width, height); }, 5000);
    }
    std::string title() const override { return U(form.windowTitle()); }
    bool hasIcon() const override { return !form.windowIcon().isNull(); }
    bool switchAwayAndBack() override
    {
        // The filter is in place before the switch, so an activation that arrives during it is
        // counted too. Being active again is not enough: the event itself must have been
        // delivered, since the window's handler hangs on it.
        Activations activations;
        form.installEventFilter(&activations);
        const bool back = SwitchAwayAndBack(form) && WaitFor([&] { return activations.count > 0; });
        form.removeEventFilter(&activations);
        return back;
    }
    std::string programName() const override { return U(QCoreApplication::applicationName()); }
    bool changeDecimalSeparator(char32_t decimal) override
    {
        // Created on the first change, so tests that never change the separator leave the
        // environment alone. Later calls reuse it, and the values saved stay those from before the
        // first change.
        if (!locale_)
            locale_.emplace();
        if (!locale_->use(decimal))
            return false;
        // sendEvent delivers before it returns, so a caller can check the new separator right
        // away. The environment must be changed first, for the handler to find the new locale.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form, &change);
        return true;
    }

    bool exists(const std::string& name) const override { return find(name) != nullptr; }
    // The position is relative to the control's parent, which need not be the form.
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
    // isHidden asks about the control's own state, so a control that was not hidden counts as
    // visible even while the window is not shown.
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
    int pixelsOf(const std::string& name, measure::Colour colour, int inset) override
    {
        QWidget* w = widget(name);
        // A positive inset trims each side, to leave out a border for instance: a 100 by 20
        // control with inset 2 is grabbed as 96 by 16. The mask in the loop drops the alpha byte,
        // so only red, green and blue are compared.
        const QRect area(w->mapTo(&form, QPoint(0, 0)), w->size());
        const QImage image = form.grab(area.adjusted(inset, inset, -inset, -inset)).toImage();
        const QRgb wanted = qRgb(colour.r, colour.g, colour.b);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == (wanted & 0xffffff);
        return count;
    }
    std::string accessibleName(const std::string& name) const override
    {
        return accessibleText(name, QAccessible::Name);
    }
    std::string accessibleValue(const std::string& name) const override
    {
        return accessibleText(name, QAccessible::Value);
    }
    int hintDelayMs() const override { return form.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay); }
    int hintDurationMs() const override { return form.Nullen_[0]->toolTipDuration(); }

    std::string focused() const override
    {
        QWidget* f = QApplication::focusWidget();
        if (!f)
            return {};
        return f == &form ? "Form1" : U(f->objectName());
    }
    // In the active window: the operator's window is back in front first.
    void setFocus(const std::string& name) override
    {
        if (!form.isActiveWindow()) {
            form.activateWindow();
            if (!QTest::qWaitForWindowActive(&form))
                throw std::runtime_error("the window does not come back to the front");
        }
        // With this reason QLineEdit does not select its text, as it does when the focus comes by
        // Tab; a test that wants to replace the text calls selectAll first.
        widget(name)->setFocus(Qt::OtherFocusReason);
    }
    void selectAll(const std::string& edit) override { as<QLineEdit>(edit)->selectAll(); }
    void press(Key key, bool shift) override
    {
        // Indexed by the value of Key, so the order here must match the enumerators; a key added
        // there needs its entry here.
        static constexpr Qt::Key kKeys[] = {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace};
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, kKeys[static_cast<int>(key)], shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
    void type(const std::string& text) override
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClicks(target, Q(text));
    }
    void click(const std::string& name) override
    {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre(name));
    }
    // Only queues the press and release, so the click happens when events are next processed,
    // whereas click() has run its handlers by the time it returns. The events go straight to the
    // widget, without the search for what lies under the pointer. The queue owns and deletes them.
    void postClick(const std::string& name) override
    {
        QWidget* w = widget(name);
        const QPointF at = QRectF(w->rect()).center();
        const QPointF global = w->mapToGlobal(at);
        QCoreApplication::postEvent(
            w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    void hover(const std::string& name) override { QTest::mouseMove(form.windowHandle(), centre(name)); }
    void moveMouseAway() override
    {
        QTest::mouseMove(form.windowHandle(), QPoint(form.width() - 2, form.height() - 2));
        QToolTip::hideText();
    }
    std::string visibleHint() const override { return QToolTip::isVisible() ? U(QToolTip::text()) : std::string(); }
    // Start and end as character positions; with nothing selected both are the cursor's. For
    // "0.001" all selected gives 0 and 5, and the cursor at the end without a selection gives 5
    // and 5.
    std::pair<int, int> selection(const std::string& edit) const override
    {
        auto* e = as<QLineEdit>(edit);
        if (!e->hasSelectedText())
            return {e->cursorPosition(), e->cursorPosition()};
        return {e->selectionStart(), e->selectionEnd()};
    }

    bool waitFor(const std::function<bool()>& pred, int timeoutMs) override { return WaitFor(pred, timeoutMs); }
    void pump(int ms) override { QTest::qWait(ms); }
    bool waitIntervals(int count) override { return WaitForTicksOf(ui::Form1Window().timerIntervalMs, count); }
    // The paints have stopped: none arrived for 50 ms.
    bool settleRedraws() override
    {
        // The filters exist only for this call, so paints from before it do not count.
        QtRedraws paints(form);
        QElapsedTimer clock;
        clock.start();
        return WaitForPaintsToSettle(
            paints.counter(), [&] { return static_cast<long>(clock.elapsed()); }, 50);
    }
    std::unique_ptr<Redraws> countRedraws() override { return std::make_unique<QtRedraws>(form); }
    std::unique_ptr<Boxes> answerBoxes(std::function<void()> whileOpen) override
    {
        return std::make_unique<QtBoxes>(std::move(whileOpen));
    }

private:
    // findChild searches below the form only, so the form's own name is handled first. Asking for
    // QWidget leaves out children that are not widgets, even if the name fits.
    QObject* find(const std::string& name) const override
    {
        if (name == "Form1")
            return const_cast<ui::TForm1*>(&form);
        return form.findChild<QWidget*>(Q(name));
    }
    QWidget* widget(const std::string& name) const { return as<QWidget>(name); }
    std::string accessibleText(const std::string& name, QAccessible::Text which) const
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget(name));
        return accessible ? U(accessible->text(which)) : std::string();
    }
    std::optional<NumericLocale> locale_;
    // In the form's coordinates, as the mouse calls on its window handle expect. QRect rounds
    // towards the top left: a 100 by 20 control has its centre at 49, 9 within itself.
    QPoint centre(const std::string& name) const
    {
        QWidget* w = widget(name);
        return w->mapTo(&form, w->rect().center());
    }
};

}  // namespace

// The form is built here along with the driver, so the QApplication must already exist.
std::unique_ptr<Driver> MakeDriver(measure::State& state) { return std::make_unique<QtDriver>(state); }

}  // namespace windowtest

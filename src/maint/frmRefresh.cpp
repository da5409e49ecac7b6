/*
 * Two globals, RefreshInterval and AutoRefreshOn, and their stored settings are edited live
 * through this dialog. The constructor copies the globals first and then fills the controls, whose
 * handlers already write to both places. From then on each edit goes through intervalChanged or
 * autoRefreshClicked, so accept has nothing to save and only checks the minutes. reject writes the
 * copies back, and closing by the window frame runs accept.
 */
#include "maint/frmRefresh.h"

#include "platform/forms/Prompts.h"
#include "session/basGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/ViewSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The text stored under this key is what the box holds at each change, so it is empty while the
// box is empty; reject writes the opening number over it.
const QString IntervalKey = QStringLiteral("Interval");

void storeRefreshSetting(const QString& key, const QString& text)
{
    settings::WriteSetting(settings::view::Application, settings::view::RefreshSection, key, text);
}

// Keeps the running flag and the stored one equal; the check box and reject both go through here.
void setAutoRefresh(bool on)
{
    basGlobals::AutoRefreshOn = on;
    storeRefreshSetting(settings::view::EnabledKey, settings::view::FlagText(on));
}

// The refresh timer counts its minutes in 16 bits.
constexpr int MostMinutes = 32767;

// The tool tip and the refusal message share this text, and its limit comes from MostMinutes, the
// validator's own bound.
QString minutesRangeText()
{
    return QStringLiteral("The time between refreshes is a whole number of minutes from 0 to %1.").arg(MostMinutes);
}

// Refuses a key that would make the box hold no whole number of the timer's range; only an
// empty box (being cleared for a new number) is on the way to one.
class MinutesValidator final : public QIntValidator {
public:
    explicit MinutesValidator(QObject* parent) : QIntValidator(0, MostMinutes, parent) {}
    State validate(QString& input, int& position) const override
    {
        // QIntValidator calls 40000 Intermediate, because it has no more digits than 32767. Turned
        // into Invalid here, it makes the box refuse the last 0 after 4000.
        const State state = QIntValidator::validate(input, position);
        return state == Intermediate && !input.isEmpty() ? Invalid : state;
    }
};

// The minutes the box holds; none while it holds no whole number of the timer's range.
std::optional<qint16> wholeMinutes(const QLineEdit& box)
{
    if (!box.hasAcceptableInput())
        return std::nullopt;
    // The cast loses nothing: the validator has already held the number to 32767, the largest a
    // qint16 takes.
    return qint16(box.text().toInt());
}

QLabel* promptLabel(int index, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("lblRefreshPrompt_%1").arg(index));
    return label;
}

} // namespace

frmRefresh::frmRefresh(QWidget* parent)
    : QDialog(parent),
      chkAutoRefresh(new QCheckBox(QStringLiteral("Use automatic refresh"), this)),
      lblRefreshPrompt{promptLabel(0, QStringLiteral("Set time between refreshes to"), this),
                       promptLabel(1, QStringLiteral("minutes."), this)},
      txtRefreshTimer(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      openingInterval_(basGlobals::RefreshInterval),
      openingAutoRefresh_(basGlobals::AutoRefreshOn)
{
    setObjectName(QStringLiteral("frmRefresh"));
    setWindowTitle(QStringLiteral("Automatic Refresh"));
    chkAutoRefresh->setObjectName(QStringLiteral("chkAutoRefresh"));
    txtRefreshTimer->setObjectName(QStringLiteral("txtRefreshTimer"));
    // Five digits, as many as 32767 has, plus a little room.
    txtRefreshTimer->setFixedWidth(txtRefreshTimer->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    txtRefreshTimer->setValidator(new MinutesValidator(txtRefreshTimer));
    txtRefreshTimer->setToolTip(minutesRangeText());
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* interval = new QHBoxLayout;
    interval->addWidget(lblRefreshPrompt[0]);
    interval->addWidget(txtRefreshTimer);
    interval->addWidget(lblRefreshPrompt[1]);
    interval->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(chkAutoRefresh);
    layout->addLayout(interval);
    layout->addSpacing(txtRefreshTimer->sizeHint().height() / 2);
    layout->addLayout(buttons);

    // Connected before the controls are filled, so the handlers run for the opening values too;
    // the copies in the initializer list are taken before that.
    connect(txtRefreshTimer, &QLineEdit::textChanged, this, &frmRefresh::intervalChanged);
    connect(chkAutoRefresh, &QCheckBox::stateChanged, this, &frmRefresh::autoRefreshClicked);
    connect(cmdOK, &QPushButton::clicked, this, &frmRefresh::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRefresh::reject);

    // Each step below runs its control's handler, which stores the value again.
    txtRefreshTimer->setText(QString::number(openingInterval_));
    // The minutes are already in the box at this point. Checked first, the box would be found
    // empty and autoRefreshClicked would put 5 in place of the opening interval.
    if (openingAutoRefresh_)
        chkAutoRefresh->setChecked(true);
    // A check box that starts and stays unchecked sends no signal, so the minutes would stay
    // enabled without this call.
    enableInterval(openingAutoRefresh_);
}

frmRefresh::~frmRefresh() = default;

// Runs at each keystroke. Changing 15 to 30 by clearing the box stores an empty text, then 3, then
// 30, while RefreshInterval goes 15, 3, 30.
void frmRefresh::intervalChanged(const QString& text)
{
    storeRefreshSetting(IntervalKey, text);
    // While the box is empty (being cleared for a new number, say) the last one stays in effect.
    if (const std::optional<qint16> minutes = wholeMinutes(*txtRefreshTimer))
        basGlobals::RefreshInterval = *minutes;
}

void frmRefresh::accept()
{
    // Automatic refresh needs its minutes; the box stays open for them.
    if (chkAutoRefresh->isChecked() && !wholeMinutes(*txtRefreshTimer)) {
        forms::MsgBox(minutesRangeText() + QStringLiteral("  Enter the minutes, or switch automatic refresh off."),
                      forms::Buttons::OK, forms::Icon::Exclamation);
        txtRefreshTimer->setFocus();
        return;
    }
    // Hides the dialog, which is how closeEvent learns that the changes were accepted.
    QDialog::accept();
}

void frmRefresh::autoRefreshClicked(int state)
{
    if (state == Qt::Checked) {
        enableInterval(true);
        // An empty box gets 5 before the flag goes on, so that automatic refresh does not start
        // without minutes. Setting the text runs intervalChanged, which stores the 5 and puts it
        // in effect.
        if (txtRefreshTimer->text().isEmpty())
            txtRefreshTimer->setText(QStringLiteral("5"));
        setAutoRefresh(true);
    } else if (state == Qt::Unchecked) {
        enableInterval(false);
        setAutoRefresh(false);
    }
}

void frmRefresh::enableInterval(bool enabled)
{
    lblRefreshPrompt[0]->setEnabled(enabled);
    txtRefreshTimer->setEnabled(enabled);
    lblRefreshPrompt[1]->setEnabled(enabled);
}

// Escape ends here as well as Cancel. The values are restored directly, not through the controls,
// so an emptied box cannot get in the way.
void frmRefresh::reject()
{
    storeRefreshSetting(IntervalKey, QString::number(openingInterval_));
    basGlobals::RefreshInterval = openingInterval_;
    setAutoRefresh(openingAutoRefresh_);
    QDialog::reject();
}

void frmRefresh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Sent after the base class has handled the event, because QDialog may position the dialog
    // there and would override a place chosen by a listener.
    emit shown();
}

void frmRefresh::closeEvent(QCloseEvent* event)
{
    // Closed by its window frame, the dialog keeps the changes, as OK does.
    accept();
    // Still visible means accept refused for want of minutes, so the close is called off.
    // QDialog's own closeEvent would call reject and undo the changes.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

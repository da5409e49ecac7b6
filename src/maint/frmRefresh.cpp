#include "maint/frmRefresh.h"

#include "platform/runtime/Numbers.h"
#include "platform/runtime/RuntimeError.h"
#include "session/basGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/ViewSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString IntervalKey = QStringLiteral("Interval");

void storeRefreshSetting(const QString& key, const QString& text)
{
    settings::WriteSetting(app::view::Application, app::view::RefreshSection, key, text);
}

void setAutoRefresh(bool on)
{
    basGlobals::AutoRefreshOn = on;
    storeRefreshSetting(app::view::EnabledKey, app::view::FlagText(on));
}

// The whole number of minutes a text stands for (halves to even); none for a text that is
// no number, or one outside the 16-bit range.
std::optional<qint16> wholeMinutes(const QString& text)
{
    bool isNumber = false;
    const double minutes = QLocale().toDouble(text.trimmed(), &isNumber);
    if (!isNumber)
        return std::nullopt;
    try {
        return runtime::CInt(minutes);
    } catch (const runtime::RuntimeError&) {
        return std::nullopt;
    }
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
    txtRefreshTimer->setFixedWidth(txtRefreshTimer->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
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

    connect(txtRefreshTimer, &QLineEdit::textChanged, this, &frmRefresh::intervalChanged);
    connect(chkAutoRefresh, &QCheckBox::stateChanged, this, &frmRefresh::autoRefreshClicked);
    connect(cmdOK, &QPushButton::clicked, this, &frmRefresh::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRefresh::reject);

    // Each step below runs its control's handler, which stores the value again.
    txtRefreshTimer->setText(QString::number(openingInterval_));
    if (openingAutoRefresh_)
        chkAutoRefresh->setChecked(true);
    enableInterval(openingAutoRefresh_);
}

frmRefresh::~frmRefresh() = default;

void frmRefresh::intervalChanged(const QString& text)
{
    storeRefreshSetting(IntervalKey, text);
    // While the box holds no whole number (being cleared for a new one, say) the last one
    // stays in effect.
    if (const std::optional<qint16> minutes = wholeMinutes(text))
        basGlobals::RefreshInterval = *minutes;
}

void frmRefresh::autoRefreshClicked(int state)
{
    if (state == Qt::Checked) {
        enableInterval(true);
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
    emit shown();
}

void frmRefresh::closeEvent(QCloseEvent* event)
{
    // Closed by its window frame, the dialog keeps the changes, as OK does.
    accept();
    event->accept();
}

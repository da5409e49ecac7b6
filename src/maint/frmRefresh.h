#pragma once

// The automatic refresh dialog: switches the shipments window's automatic refresh on or off
// and sets the minutes between refreshes. Every change takes effect and is stored at once;
// OK (or closing the dialog) keeps them, Cancel puts back what held when it opened.

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRefresh : public QDialog {
    Q_OBJECT
public:
    // Loads from AutoRefreshOn and RefreshInterval, which it remembers as the opening values.
    explicit frmRefresh(QWidget* parent = nullptr);
    ~frmRefresh() override;

    // OK: refused, with a message, while automatic refresh is on and the minutes box is empty.
    void accept() override;
    // Cancel: the opening values are stored and in effect again.
    void reject() override;

    // Controls (objectName = member name; the labels lblRefreshPrompt_0 and _1)
    QCheckBox* chkAutoRefresh = nullptr;
    std::array<QLabel*, 2> lblRefreshPrompt{};
    QLineEdit* txtRefreshTimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    // The dialog is on the screen with its final size, ready to be placed.
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void intervalChanged(const QString& text);
    void autoRefreshClicked(int state);
    void enableInterval(bool enabled);

    qint16 openingInterval_;
    bool openingAutoRefresh_;
};

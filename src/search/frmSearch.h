#pragma once

// The search window: four lists of the customers, part numbers, work orders and customer
// purchase orders found among the shipments, five status boxes, and Apply, which shows the
// shipments matching the choices in the window that shows results (the shipments window).
// While it is open that window is in search results mode; closing this one gives it back
// its tab. One search window exists at a time; the frame makes it and hands it that window.

#include "search/BoundStatement.h"
#include "search/StatusClause.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;

namespace search {
class SearchResultsWindow;
}

class frmSearch : public QWidget {
    Q_OBJECT
public:
    explicit frmSearch(std::unique_ptr<search::SearchResultsWindow> results, QWidget* parent = nullptr);
    ~frmSearch() override;

    // Opening: puts the results window into search results mode and fills the four lists.
    // Call it once the window is a child window of the frame; engine errors reach the caller.
    void load();

    // The conditions the choices set, empty for none: the membership texts of the four lists'
    // selections and the status clause (built by status box clicks only).
    QString CustInClause() const { return lists_[Customers].inClause; }
    QString PartNumInClause() const { return lists_[PartNumbers].inClause; }
    QString WorkOrderInClause() const { return lists_[WorkOrders].inClause; }
    QString CustPOInClause() const { return lists_[PurchaseOrders].inClause; }
    QString StatusClause() const { return statusClause_; }
    // The results window's tab when this window opened (1 to 6).
    int SavedTabIndex() const { return savedTabIndex_; }

    // The lists by the index of their buttons.
    enum ListIndex { Customers = 0, WorkOrders = 1, PurchaseOrders = 2, PartNumbers = 3 };

    // Controls (objectName = member name; the arrays cmdClearSelections_0 .. _3,
    // cmdSelectAll_0 .. _3 and chkStatus_0 .. _4)
    QGroupBox* fraCustName = nullptr;
    QListWidget* lstCustList = nullptr;
    QGroupBox* fraPartNum = nullptr;
    QListWidget* lstPartNumList = nullptr;
    QGroupBox* fraWorkOrder = nullptr;
    QListWidget* lstWorkOrderNum = nullptr;
    QGroupBox* fraCustomerPO = nullptr;
    QListWidget* lstCustPO = nullptr;
    std::array<QPushButton*, 4> cmdClearSelections{};
    std::array<QPushButton*, 4> cmdSelectAll{};
    QGroupBox* fraShipmentStatus = nullptr;
    std::array<QCheckBox*, search::StatusBoxCount> chkStatus{};
    QLabel* lblSelectAll = nullptr;
    QProgressBar* pbSelectAll = nullptr;
    QPushButton* cmdCloseButton = nullptr;
    QPushButton* cmdApplyButton = nullptr;
    forms::DataSource* datCustomerNames = nullptr;
    forms::DataSource* datPartNums = nullptr;
    forms::DataSource* datWorkOrders = nullptr;
    forms::DataSource* datCustPO = nullptr;

signals:
    // The frame's Options > AutoRefresh submenu is to be enabled or disabled.
    void autoRefreshMenuEnabled(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One of the four lists, its bound source, the field of Shipments it offers and what its
    // selection sets: the values and their membership text.
    struct SearchList {
        QListWidget* list = nullptr;
        forms::DataSource* source = nullptr;
        QString field;
        QStringList selected;
        QString inClause;
    };

    void createControls();
    void connectEvents();
    QMdiSubWindow* childWindow() const;
    void keepFixedSize();

    void fillList(SearchList& target, const search::BoundStatement& source);
    void setCondition(SearchList& list);
    void listChanged(ListIndex index);
    void refillFrom(ListIndex driving);
    bool isStepOfSelectAll(const QListWidget& list) const;
    void endSelectAllProgress();
    void selectAll(ListIndex index);
    void clearSelections(ListIndex index);
    void statusClicked();
    void apply();
    void closeWindow();

    std::unique_ptr<search::SearchResultsWindow> results_;
    std::array<SearchList, 4> lists_;
    QString statusClause_;
    int savedTabIndex_ = 1;
};

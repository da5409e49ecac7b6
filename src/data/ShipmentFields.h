#pragma once

// The fields of table "Shipments" by name, and the columns the shipment views add from the
// job's tables (shipmentViewSql).

#include <QString>

namespace schema::shipment {

inline const QString ShipmentId = QStringLiteral("ShipmentID");
inline const QString WorkOrder = QStringLiteral("WorkOrder");
inline const QString Customer = QStringLiteral("Customer");
inline const QString CustomerPO = QStringLiteral("CustomerPO");
inline const QString JobNum = QStringLiteral("JobNum");
inline const QString Quantity = QStringLiteral("Quantity");
inline const QString Carrier = QStringLiteral("Carrier");
inline const QString InvoiceNum = QStringLiteral("InvoiceNum");
inline const QString ReqShipDate = QStringLiteral("ReqShipDate");
inline const QString ActShipDate = QStringLiteral("ActShipDate");
inline const QString Late = QStringLiteral("Late");
inline const QString LateReasonId = QStringLiteral("LateReasonID");
inline const QString Canceled = QStringLiteral("Canceled");
inline const QString OkToShip = QStringLiteral("OKToShip");
inline const QString Comments = QStringLiteral("Comments");

// Added by the views: the job's description and packaging, and the box weight per cubic foot.
inline const QString JobDescription = QStringLiteral("Job Description");
inline const QString PartsPerBox = QStringLiteral("Parts Per Box");
inline const QString BoxesPerTransfer = QStringLiteral("BoxesPerTransfer");
inline const QString BoxWeight = QStringLiteral("Box Weight");
inline const QString BoxType = QStringLiteral("Box Type");
inline const QString PcfCode = QStringLiteral("PCF Code");

} // namespace schema::shipment

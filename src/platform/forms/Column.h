#pragma once

// One column of a data grid or drop-down, named by its designed index: caption, bound field,
// width in twips, number format, default value for new rows, value list, drop-down list.

#include "platform/forms/ValueItems.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace forms {

class DataDropDown;

class Column : public QObject {
    Q_OBJECT
public:
    Column(const QString& caption, const QString& dataField, QObject* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString DataField() const { return dataField_; }
    void setDataField(const QString& field);
    double Width() const { return width_; }
    void setWidth(double twips);
    QString NumberFormat() const { return numberFormat_; }
    void setNumberFormat(const QString& format);
    // As the user would type it ("No"); put into the field when a new row begins.
    QString DefaultValue() const { return defaultValue_; }
    void setDefaultValue(const QString& text);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    // A locked column shows its values but cannot be edited.
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    forms::ValueItems& ValueItems() { return valueItems_; }
    const forms::ValueItems& ValueItems() const { return valueItems_; }
    // The list offered while the cell is edited; the drop-down chooses the value.
    DataDropDown* DropDown() const { return dropDown_; }
    void setDropDown(DataDropDown* dropDown);

    // The cell's text for a field value: the value list's display value, else the format's.
    QString displayText(const QVariant& value) const;
    // The value a typed text stores: the value of a display value, else as the format reads it.
    QVariant valueFromText(const QString& text) const;

signals:
    // What the cells or the header show changed (caption, field, format, value list, locking).
    void changed();
    // The width or the visibility changed.
    void layoutChanged();

private:
    QString caption_;
    QString dataField_;
    double width_ = 1440;
    QString numberFormat_;
    QString defaultValue_;
    bool visible_ = true;
    bool locked_ = false;
    forms::ValueItems valueItems_;
    DataDropDown* dropDown_ = nullptr;
};

} // namespace forms

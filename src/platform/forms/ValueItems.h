#pragma once

// The value list of a grid column: pairs of a stored value (what the field holds) and a display
// value (what the cell shows). With Translate on, a cell shows the display value of the item
// whose stored value equals its field, and typing a display value stores its value. Stored
// values match as numbers when both are numbers (Yes/No counts as -1/0), else as text
// without regard to case.

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace forms {

struct ValueItem {
    QVariant value;
    QString display;
};

enum class ValuePresentation { Normal, ComboBox };

class ValueItems : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void add(const QVariant& value, const QString& display);
    void clear();
    const std::vector<ValueItem>& items() const { return items_; }

    bool Translate() const { return translate_; }
    void setTranslate(bool translate);
    // ComboBox offers the display values in a list while the cell is edited.
    ValuePresentation Presentation() const { return presentation_; }
    void setPresentation(ValuePresentation presentation);

    // With Translate on: the display value for a stored value, or the stored value for a
    // display value; nullopt when no item matches (or Translate is off).
    std::optional<QString> displayFor(const QVariant& value) const;
    std::optional<QVariant> valueFor(const QString& display) const;

signals:
    void changed();

private:
    std::vector<ValueItem> items_;
    bool translate_ = false;
    ValuePresentation presentation_ = ValuePresentation::Normal;
};

} // namespace forms

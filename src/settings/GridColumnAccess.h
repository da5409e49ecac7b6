#pragma once

#include <QString>

namespace settings {

// What the options need of a grid column to save and restore its width.
class GridColumnAccess {
public:
    virtual ~GridColumnAccess() = default;

    virtual QString caption() const = 0;
    virtual bool visible() const = 0;
    virtual float width() const = 0; // twips
    virtual void setWidth(float twips) = 0;
};

} // namespace settings

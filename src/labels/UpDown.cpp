/*
 * Stacks two tool buttons and passes their clicks on as signals, leaving the stepping to the
 * owner.
 */
#include "labels/UpDown.h"

#include <QToolButton>

namespace labels {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {up_, down_}) {
        // Without focus on the arrows the keyboard stays in the box; auto-repeat sends clicks
        // while one is held.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
    }
    connect(up_, &QToolButton::clicked, this, &UpDown::upClicked);
    connect(down_, &QToolButton::clicked, this, &UpDown::downClicked);
}

void UpDown::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: height 25 splits into 12 and 13.
    down_->setGeometry(0, half, width(), height() - half);
}

} // namespace labels

/*
 * Builds icons from drawing functions written for a 32 × 32 design square, rendered into
 * transparent antialiased pixmaps of six sizes. toolIcon asks the desktop theme for a named icon
 * and falls back to its drawing. rowIcon and productIcon always use their drawings. The helpers
 * tile, pen, clockFace and keyCap give every drawing one look: a coloured rounded square with
 * white marks.
 */
#include "settings/SettingsIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace zk::settings {
namespace {

using Drawing = std::function<void(QPainter&)>; // draws into a 32 × 32 square

QIcon drawn(const Drawing& draw) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined, so it is cleared to keep the area outside the
        // tile's rounded corners see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the design square onto the pixmap: at 16 px the factor is 0.5, so a mark
        // from 9 to 23 lands at 4.5 to 11.5.
        painter.scale(size / 32.0, size / 32.0);
        draw(painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon themed(const char* name, const Drawing& fallback) {
    // The fallback is drawn at all six sizes before the lookup, whether or not the theme supplies
    // the name.
    return QIcon::fromTheme(QString::fromLatin1(name), drawn(fallback));
}

void tile(QPainter& p, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Every drawing starts with this tile: a 28-unit square inset by 2, with corners of radius 6.
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
}

void pen(QPainter& p, int width = 3) {
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The brush is cleared so later rectangles and ellipses come out as outlines, not filled with
    // the tile colour.
    p.setBrush(Qt::NoBrush);
}

void clockFace(QPainter& p) {
    pen(p, 2);
    p.drawEllipse(QRectF(8, 8, 16, 16));
    p.drawLine(QPointF(16, 16), QPointF(16, 11));
    p.drawLine(QPointF(16, 16), QPointF(20, 16));
}

void keyCap(QPainter& p, QRectF box) {
    pen(p, 2);
    p.drawRoundedRect(box, 2, 2);
}

} // namespace

QIcon toolIcon(ToolIcon which) {
    const QColor green(40, 140, 60), red(190, 50, 40), blue(30, 90, 170), grey(90, 95, 105);
    switch (which) {
    case ToolIcon::New:
        return themed("document-new", [=](QPainter& p) {
            tile(p, blue);
            pen(p);
            p.drawLine(QPointF(16, 9), QPointF(16, 23));
            p.drawLine(QPointF(9, 16), QPointF(23, 16));
        });
    case ToolIcon::Run:
    // Run and Resume share the play icon.
    case ToolIcon::Resume:
        return themed("media-playback-start", [=](QPainter& p) {
            tile(p, green);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(23, 16), QPointF(12, 23)}));
        });
    case ToolIcon::Stop:
        return themed("media-playback-stop", [=](QPainter& p) {
            tile(p, red);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(10, 10, 12, 12));
        });
    case ToolIcon::Pause:
        return themed("media-playback-pause", [=](QPainter& p) {
            tile(p, grey);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(10, 9, 4, 14));
            p.drawRect(QRectF(18, 9, 4, 14));
        });
    case ToolIcon::Properties:
        return themed("document-properties", [=](QPainter& p) {
            tile(p, blue);
            pen(p, 2);
            for (int y : {11, 16, 21})
                p.drawLine(QPointF(9, y), QPointF(23, y));
        });
    case ToolIcon::Delete:
        return themed("edit-delete", [=](QPainter& p) {
            tile(p, red);
            pen(p);
            p.drawLine(QPointF(10, 10), QPointF(22, 22));
            p.drawLine(QPointF(22, 10), QPointF(10, 22));
        });
    case ToolIcon::ViewLog:
        return themed("text-x-generic", [=](QPainter& p) {
            tile(p, grey);
            pen(p, 2);
            // The last of the four lines stops at x 17, shorter than the others.
            for (int y : {10, 14, 18, 22})
                p.drawLine(QPointF(9, y), QPointF(y == 22 ? 17 : 23, y));
        });
    }
    // Reached only for a value outside ToolIcon's enumerators; the result is a null icon.
    return {};
}

QIcon rowIcon(RowIcon which) {
    const QColor plain(110, 115, 125), scheduled(30, 90, 170), hotkey(150, 90, 20),
        both(110, 60, 150);
    switch (which) {
    case RowIcon::None:
        return drawn([=](QPainter& p) {
            tile(p, plain);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(13, 13, 6, 6));
        });
    case RowIcon::Scheduled:
        return drawn([=](QPainter& p) {
            tile(p, scheduled);
            clockFace(p);
        });
    case RowIcon::Hotkey:
        return drawn([=](QPainter& p) {
            tile(p, hotkey);
            keyCap(p, QRectF(8, 9, 16, 14));
        });
    case RowIcon::ScheduledAndHotkey:
        return drawn([=](QPainter& p) {
            tile(p, both);
            pen(p, 2);
            // A smaller circle at the upper left stands beside a key cap at the lower right, and
            // they overlap at one corner.
            p.drawEllipse(QRectF(5, 6, 12, 12));
            keyCap(p, QRectF(15, 15, 11, 10));
        });
    }
    return {};
}

QIcon productIcon() {
    return drawn([](QPainter& p) {
        tile(p, QColor(30, 90, 170));
        // A 4-unit pen with square caps and mitre joins keeps the corners of the three-segment
        // stroke sharp.
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPolyline(QPolygonF({QPointF(9, 9), QPointF(23, 9), QPointF(9, 23), QPointF(23, 23)}));
    });
}

} // namespace zk::settings

#pragma once

#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

// Palettes a desktop hands Qt, for tests of how the windows follow them.
namespace Palettes {

// qt6ct's "darker" colour scheme (colors/darker.conf of Debian's qt6ct 0.7),
// as qt6ct gives it to Qt under Fusion: one colour per role, in the order
// of QPalette::ColorRole, for active, inactive and disabled windows.
inline QPalette darker()
{
    const auto group = [](const char *colours) {
        QList<QColor> roles;
        for (const QString &name : QString::fromLatin1(colours).split(QStringLiteral(", ")))
            roles.append(QColor(name));
        return roles;
    };
    const QList<QColor> active = group("#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, "
                                       "#ffffffff, #ffffffff, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, "
                                       "#ff0986d3, #ffa70b06, #ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff");
    const QList<QColor> disabled = group("#ff808080, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ff808080, "
                                         "#ffffffff, #ff808080, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #ff808080, "
                                         "#ff0986d3, #ffa70b06, #ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff");
    QPalette palette;
    for (int role = 0; role < active.size(); ++role) {
        const auto r = QPalette::ColorRole(role);
        palette.setColor(QPalette::Active, r, active.at(role));
        palette.setColor(QPalette::Inactive, r, active.at(role));
        palette.setColor(QPalette::Disabled, r, disabled.at(role));
    }
    return palette;
}

// The light palette Qt gives its Fusion style where the desktop names none.
inline QPalette fusionLight()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

} // namespace Palettes

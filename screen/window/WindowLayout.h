#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

namespace dc::layout {

// The split-bill window's fixed look. The panel's two places belong to the screen's logic
// (screen/ScreenLayout.h); the frame and action button colours are the touch windows' shared
// ones (platform/widgets/TouchColours.h).

inline constexpr QSize clientSize{749, 346};
inline constexpr int frameWidth = 2;
// The mark pictures are drawn with this colour left out.
inline QColor pictureTransparent()
{
    return QColor(128, 128, 0);
}

inline constexpr QSize positionPanelSize{222, 277};

inline constexpr QPoint itemGridPos{17, 68};
inline constexpr QSize itemGridSize{616, 253};
// Both grids are wider than the panels that hold them, which cut off their scroll bars.
inline constexpr int gridWidth = 657;
inline constexpr int positionGridPanelWidth = 75;
// The mark picture sits this far from the cell's left edge.
inline constexpr int markPictureLeft = 4;
inline constexpr QSize markPictureSize{16, 16};

inline const QString heading = QStringLiteral("Dividir Conta");
inline const QString screenCode = QStringLiteral("Vok00110");
inline const QString itemListLabel = QStringLiteral("Escolha os produtos");
inline const QString positionListLabel = QStringLiteral("Escolha as posições");
// "&" marks the accelerator letter.
inline const QString sbtPosicaoCaption = QStringLiteral("&Posição");
inline const QString sbtComandaCaption = QStringLiteral("&Selecionar Comanda");
inline const QString sbtCancelarCaption = QStringLiteral("C&ancelar");
inline const QString sbtConfirmarCaption = QStringLiteral("&Confirmar");
inline const QString sbtConfirmarPosCaption = QStringLiteral("Confirmar");

} // namespace dc::layout

#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace dc::layout {

// The split-bill window's fixed look, so the window only paints it. Colours are RGB triples
// (QtCore has no colour type).
struct Rgb
{
    int red;
    int green;
    int blue;
};

inline constexpr QSize clientSize{749, 346};
inline constexpr int frameWidth = 2;
// Frame, action buttons and grid title rows.
inline constexpr Rgb accent{204, 91, 44};
inline constexpr Rgb disabledButton{204, 204, 204};
// The mark pictures are drawn with this colour left out.
inline constexpr Rgb pictureTransparent{128, 128, 0};

// The position panel is moved, never hidden: below the client area it cannot be seen.
inline constexpr QSize positionPanelSize{222, 277};
inline constexpr QPoint positionPanelShown{248, 37};
inline constexpr QPoint positionPanelHidden{248, 589};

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

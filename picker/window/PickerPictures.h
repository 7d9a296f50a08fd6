#pragma once

#include <QPixmap>

namespace dc {

// The pictures of the picker's action keys, drawn here so they need no image files: each is
// 34 x 34, with a greyed variant for the disabled key.
enum class PickerPicture
{
    Corrigir,  // a backspace key: drops the last digit
    Sair,      // a red cross: leaves without a choice
    Adicionar, // a plus: adds the typed comanda
    Enter      // a green tick: confirms the list
};

constexpr int pickerPictureSize = 34;

QPixmap pickerPicture(PickerPicture picture, bool enabled = true);

} // namespace dc

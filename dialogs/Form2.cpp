#include "dialogs/Form2.h"

namespace kazami {

Form2::Form2()
    : FormOf<Form2>("Form2")
{
    setBorderStyle(forms::BorderStyle::FixedDialog);
    setCaption("風見スクリーンセーバ");
}

} // namespace kazami

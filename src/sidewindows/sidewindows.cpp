/*
 * Opens each side window as a stack-local modal dialog that lives until exec returns; the top-up
 * request goes through QuickIE_s::open, which may show nothing.
 */
#include "sidewindows.h"

#include "emospec_form.h"
#include "memorial_form.h"
#include "quickie_s.h"
#include "receiver_select_form.h"

void SideWindows::openRecipientPicker(Corvella &window)
{
    Receiver_Select_Form picker;
    picker.setParent_(&window);
    picker.exec();
}

void SideWindows::openEmoticonPicker(Corvella &window)
{
    EmoSpec_Form picker;
    picker.setParent_(&window);
    picker.exec();
}

void SideWindows::openMemorialRegister()
{
    Memorial_Form form;
    form.exec();
}

void SideWindows::openTopUp(Corvella &window)
{
    QuickIE_s::open(window);
}

#pragma once

#include <memory>

#include "platform/ui/ui.h"

namespace brevola {

// The keyboard shortcuts, the option to snap the tempo to traditional values, the maker's
// notice and a link to the maker's web site. Created hidden; sets no menu bar.
class aboutWindow : public platform::Window {
public:
    // The maker's notice and web address, shown in the window; the link opens only this.
    static constexpr const char* kNotice = "\u00A9 2026 Brevola";
    static constexpr const char* kWebAddress = "https://brevola.example.org/";

    void Layout() override;
    void CreateControls() override;

    bool StaticText2_MouseDown(int x, int y);
    void CheckBox1_Open();
    void CheckBox1_Action();

    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::StaticText> StaticText2;
    std::shared_ptr<platform::StaticText> StaticText3;
    std::shared_ptr<platform::StaticText> StaticText4;
    std::shared_ptr<platform::StaticText> StaticText5;
    std::shared_ptr<platform::StaticText> StaticText6;
    std::shared_ptr<platform::StaticText> StaticText7;
    std::shared_ptr<platform::StaticText> StaticText8;
    std::shared_ptr<platform::StaticText> StaticText9;
    std::shared_ptr<platform::StaticText> StaticText10;
    std::shared_ptr<platform::CheckBox> CheckBox1;
    std::shared_ptr<platform::StaticText> StaticText11;
    std::shared_ptr<platform::StaticText> StaticText12;

private:
    void _CreateControls0();
};

namespace instance {
std::shared_ptr<brevola::aboutWindow> aboutWindow();
}

}  // namespace brevola

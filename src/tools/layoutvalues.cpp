#include "layoutvalues.h"

namespace brevola {

std::shared_ptr<platform::StaticText> AddLabel(platform::Window& window, const std::string& name,
                                               platform::Bounds bounds, int tabIndex,
                                               const std::string& text, bool bold)
{
    auto label = window.Add<platform::StaticText>(name);
    label->SetTextUnit(0);
    Place(*label, bounds, kTopLeft);
    SetUpLabel(*label, text, 0, tabIndex);
    SetPlainStyle(*label);
    label->SetBold(bold);
    return label;
}

}  // namespace brevola

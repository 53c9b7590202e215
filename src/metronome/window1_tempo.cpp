#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "metronome/window1.h"
#include "platform/core/text.h"
#include "platform/ui/clock.h"
#include "settings/xmlpreferences.h"

namespace brevola {

namespace {

constexpr platform::Color kPressedText{0xCCFF66};

// Traditional metronome values. Each band, in this order, works on what the bands before it
// left and takes the value down to a multiple of its step.
int Snap(int v)
{
    if (v <= 60) v = std::max(2, v - v % 2);
    if (v > 60 && v <= 72) v -= v % 3;
    if (v > 72 && v <= 120) v -= v % 4;
    if (v > 120 && v <= 152) v -= v % 6;
    if (v > 152) v -= v % 8;
    return v;
}

struct TempoName {
    int upTo;
    const char* name;
};

constexpr TempoName kTempoNames[] = {
    {20, "Larghissimo"}, {40, "Largamente"}, {60, "Largo"},        {66, "Larghetto"},
    {76, "Adagio"},      {80, "Adagietto"},  {108, "Andante"},     {120, "Moderato"},
    {168, "Allegro"},    {200, "Presto"},    {300, "Prestissimo"},
};

std::string NameOfTempo(int tempo)
{
    for (const auto& row : kTempoNames)
        if (tempo <= row.upTo) return row.name;
    return kTempoNames[std::size(kTempoNames) - 1].name;
}

}  // namespace

// The one place where the slider's value becomes the tempo. The slider itself is never moved
// to the snapped value.
void Window1::Slider1_ValueChanged()
{
    int v = Slider1->Value();
    if (GetPrefBoolean("traditional_bpm", false)) v = Snap(v);
    bpm_setting = v;
    Timer1->SetPeriod(platform::ToInt32(60000.0 / v));
    Timer1->Reset();
    StaticText2->SetText(v == 1 ? "1 Beat Per Minute" : std::to_string(v) + " Beats Per Minute");
    StaticText3->SetText(NameOfTempo(v));
}

void Window1::PushButton5_Action() { Slider1->SetValue(Slider1->Value() + 10); }

void Window1::PushButton4_Action() { Slider1->SetValue(Slider1->Value() - 10); }

void Window1::PushButton3_Action() { Slider1->SetValue(Slider1->Value() + 1); }

void Window1::PushButton2_Action() { Slider1->SetValue(Slider1->Value() - 1); }

// A tap is timed at the press; the number lights up until the release.
bool Window1::StaticText1_MouseDown(int, int)
{
    tap_in_bpm();
    StaticText1->SetTextColor(kPressedText);
    return true;
}

void Window1::StaticText1_MouseUp(int, int) { StaticText1->SetTextColor(platform::kWhite); }

// Every tap after the first sets the tempo of the time since the tap before it. Returns true
// when the tap only recorded the time.
bool Window1::tap_in_bpm()
{
    if (micros_mark == 0.0) {
        micros_mark = platform::Microseconds();
        return true;
    }
    // Deliberately, every mark below is a reading of its own: t only tells whether the clock
    // has gone back.
    const double t = platform::Microseconds();
    if (t < micros_mark) {
        micros_mark = platform::Microseconds();
        return true;
    }
    const double previous = micros_mark;
    micros_mark = platform::Microseconds();
    const double interval = (micros_mark - previous) / 1000.0;
    // Two taps at one clock reading ask for the fastest tempo rather than an infinite one.
    bpm_setting =
        interval == 0.0 ? Slider1->Maximum() : platform::ToInt32(std::round(60000.0 / interval));
    Slider1->SetValue(bpm_setting);
    return false;
}

// No key is consumed: the platform goes on with its own handling of every key.
bool Window1::Event_KeyDown(const std::string& key)
{
    // The keys are listed in capitals to the user, so "N" has to work like "n".
    const std::string k = platform::Lowercase(key);
    if (k == " ") {
        PushButton1->Push();
    } else if (k == "n") {
        PushButton3->Push();
    } else if (k == "m") {
        PushButton5->Push();
    } else if (k == "b") {
        PushButton2->Push();
    } else if (k == "v") {
        PushButton4->Push();
    } else if (k == "g") {
        Slider3->SetValue(Slider3->Value() - 1);
    } else if (k == "h") {
        Slider3->SetValue(Slider3->Value() + 1);
    } else if (k == "x") {
        tap_in_bpm();
    }
    return false;
}

}  // namespace brevola

#include <string>

#include "metronome/sounds.h"
#include "metronome/window1.h"
#include "settings/xmlpreferences.h"

namespace brevola {

namespace {

// Accents beat 1 only; one digit short of the 64 beats, the last reading as 0.
const std::string kDefaultPattern = "1" + std::string(62, '0');

void SetBeatVolume(int volume)
{
    if (auto sound = freshtick()) sound->SetVolume(volume);
    if (auto sound = freshtock()) sound->SetVolume(volume);
}

}  // namespace

// Brings the window to its stored state, stopped. Tempo and beats per cycle go through their
// sliders, so stored values out of range end at the nearer end and their change events do
// the rest; the volume follows 500 ms later through setvol.
void Window1::Event_Open()
{
    // The first calls load both sounds; a play at volume 1 readies the output unheard.
    SetBeatVolume(1);
    if (auto sound = freshtick()) sound->Play();
    if (auto sound = freshtock()) sound->Play();
    // Deliberately through the accessor: while this window opens, it is the one it answers.
    instance::Window1()->SetTitle("Brevola Vanto");
    bpm_setting = GetPrefInteger("bpm_setting", 120);
    cycle_length = GetPrefInteger("cycle_length", 4);
    Timer1->SetEnabled(false);
    setvol->SetEnabled(true);
    Slider1->SetValue(bpm_setting);
    Slider3->SetValue(cycle_length);

    // One digit per beat, counted in characters, not bytes; anything but a digit reads as 0.
    const std::string pattern = GetPrefString("beat_array_str", kDefaultPattern);
    int beat = 0;
    for (unsigned char c : pattern) {
        if ((c & 0xC0) == 0x80) continue;  // a later byte of the same character
        if (beat == kMaxBeats) break;
        beat_array[beat++] = (c >= '0' && c <= '9') ? c - '0' : 0;
    }
    for (; beat < kMaxBeats; ++beat) beat_array[beat] = 0;

    update_beat_buttons();
}

// Stores the window's state, writes the settings file once and ends the application, whether
// or not the write worked.
void Window1::Event_Close()
{
    SetPrefInteger("bpm_setting", bpm_setting);
    SetPrefInteger("cycle_length", cycle_length);
    SetPrefInteger("volume", volslider->Value());
    std::string pattern;
    for (int i = 0; i < kMaxBeats; ++i) pattern += std::to_string(beat_array[i]);
    SetPrefString("beat_array_str", pattern);
    WritePrefFile();
    platform::Application::Quit(0);
}

void Window1::volslider_ValueChanged()
{
    const int volume = volslider->Value();
    SetBeatVolume(volume);
    StaticText6->SetText("Volume: " + std::to_string(volume) + "%");
}

void Window1::setvol_Action() { volslider->SetValue(GetPrefInteger("volume", 100)); }

}  // namespace brevola

// The SDL2 window: the framebuffer scaled by a whole factor, letterboxed to
// keep its shape when the user resizes the window (shrunk to fit when the
// window is smaller than the screen); mouse, keyboard and joystick events;
// square-wave beeps.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>

#include "platform/display.h"
#include "platform/input_devices.h"
#include "platform/pointer_belief.h"
#include "platform/window_keys.h"

namespace {

constexpr int kToneVolume = 2000;  // amplitude of the square wave, out of 32767
constexpr int kAudioRate = 22050;
// The screens a window's size may ask for: never smaller than the VGA
// screen the menus are laid out for at least.
constexpr int kFollowMinWidth = 640;
constexpr int kFollowMinHeight = 480;
constexpr int kFollowMaxSide = 4096;

// The desktop without its panels (the whole desktop where the system does
// not say); the video subsystem is open.
bool UsableDesktop(SDL_Rect* usable) {
  if (SDL_GetDisplayUsableBounds(0, usable) == 0) return true;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  usable->w = mode.w, usable->h = mode.h;
  return true;
}

class WindowDisplay : public DisplayBackend {
 public:
  ~WindowDisplay() override {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (joystick_) SDL_JoystickClose(joystick_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(subsystems_);
  }

  bool Open(const Framebuffer* fb, std::string* error) override {
    fb_ = fb;
    // SIGINT and SIGTERM keep their usual meaning; SDL would turn them into
    // a window-close event, which the editor does not take as a way out.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error);
    subsystems_ |= SDL_INIT_VIDEO;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
      subsystems_ |= SDL_INIT_JOYSTICK;
      if (SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
    }
    const int factor = InitialFactor();
    window_ = SDL_CreateWindow(DisplayTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, fb->width * factor,
                               fb->height * factor, SDL_WINDOW_RESIZABLE);
    if (!window_) return Fail(error);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return Fail(error);
    SDL_RenderSetLogicalSize(renderer_, fb->width, fb->height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb->width,
                                 fb->height);
    if (!texture_) return Fail(error);
    SDL_StartTextInput();
    Pump();
    Draw();
    return true;
  }

  void SetTitle(const std::string& title) override {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
  }

  void FollowWindowSize(int factor) override { follow_factor_ = std::max(factor, 0); }

  bool TakeResize(int* width, int* height) override {
    if (!resize_pending_) return false;
    resize_pending_ = false;
    *width = resize_w_, *height = resize_h_;
    return true;
  }

  void ScreenResized() override {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fb_->width,
                                 fb_->height);
    SDL_RenderSetLogicalSize(renderer_, fb_->width, fb_->height);
    stale_ = true;
  }

  void Refresh() override {
    Pump();
    if (stale_ || fb_->generation != drawn_generation_) Draw();
  }

  bool PollEvent(InputEvent* event) override {
    Refresh();
    if (queue_.empty()) return false;
    *event = queue_.front();
    queue_.pop_front();
    return true;
  }

  JoystickState Joystick() override {
    JoystickState s;
    if (!joystick_) return s;
    SDL_JoystickUpdate();
    s.present = true;
    s.x = SDL_JoystickGetAxis(joystick_, 0);
    s.y = SDL_JoystickGetAxis(joystick_, 1);
    for (int b = 0; b < 2 && b < SDL_JoystickNumButtons(joystick_); ++b)
      if (SDL_JoystickGetButton(joystick_, b)) s.buttons |= 1u << b;
    return s;
  }

  void Tone(unsigned frequency) override {
    if (frequency > 0 && !audio_ && !OpenAudioOnce()) return;
    frequency_.store(frequency);
    if (audio_) SDL_PauseAudioDevice(audio_, frequency == 0);
  }

 private:
  bool Fail(std::string* error) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }

  // The largest whole factor at which the screen fits the usable desktop
  // (without its panels), a title bar's height left above it.
  int InitialFactor() const {
    SDL_Rect usable{};
    if (!UsableDesktop(&usable)) return 1;
    const int fx = usable.w / std::max(fb_->width, 1);
    const int fy = (usable.h - kWindowTitleBarAllowance) / std::max(fb_->height, 1);
    return std::max(1, std::min(fx, fy));
  }

  void Draw() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      uint32_t argb[256];
      for (int i = 0; i < 256; ++i) {
        const PaletteEntry& p = fb_->palette[i];
        argb[i] = 0xFF000000u | (uint32_t{DacTo8Bit(p.red)} << 16) | (uint32_t{DacTo8Bit(p.green)} << 8) |
                  DacTo8Bit(p.blue);
      }
      for (int y = 0; y < fb_->height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* src = &fb_->pixels[static_cast<size_t>(y) * fb_->width];
        for (int x = 0; x < fb_->width; ++x) row[x] = argb[src[x]];
      }
      SDL_UnlockTexture(texture_);
    }
    // Whole factors while the screen fits; a window made smaller than the
    // screen (a small desktop) shows all of it shrunk, shape kept.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const bool fits = out_w >= fb_->width && out_h >= fb_->height;
    if (SDL_RenderGetIntegerScale(renderer_) != (fits ? SDL_TRUE : SDL_FALSE)) {
      SDL_RenderSetIntegerScale(renderer_, fits ? SDL_TRUE : SDL_FALSE);
      SDL_RenderSetLogicalSize(renderer_, fb_->width, fb_->height);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    drawn_generation_ = fb_->generation;
    stale_ = false;
  }

  // Moves the window system's events into our queue; window changes only
  // ask for a redraw.
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_WINDOWEVENT:
          stale_ = true;
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) WindowSizeChanged(e.window.data1, e.window.data2);
          break;
        case SDL_QUIT: Push({InputEvent::Kind::kQuit}); break;
        case SDL_MOUSEMOTION:
          if (pointer_.Motion(ClampX(e.motion.x), ClampY(e.motion.y), e.motion.timestamp))
            PushPointer(InputEvent::Kind::kPointerMove, e.motion.x, e.motion.y, 0);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          const int button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
          const bool press = e.type == SDL_MOUSEBUTTONDOWN;
          // A press where the program did not hear the pointer go acts
          // where the pointer is, not where the program last put it.
          if (pointer_.Button(ClampX(e.button.x), ClampY(e.button.y), press))
            PushPointer(InputEvent::Kind::kPointerMove, e.button.x, e.button.y, 0);
          PushPointer(press ? InputEvent::Kind::kButtonDown : InputEvent::Kind::kButtonUp, e.button.x, e.button.y,
                      button);
          break;
        }
        case SDL_MOUSEWHEEL: PushWheel(e.wheel); break;
        case SDL_TEXTINPUT: {
          const unsigned char c = static_cast<unsigned char>(e.text.text[0]);
          if (c >= 32 && c < 127 && e.text.text[1] == 0 && !text_is_combination_) PushKey(c);
          text_is_combination_ = false;
          break;
        }
        case SDL_KEYDOWN: KeyDown(e.key.keysym); break;
        case SDL_KEYUP: text_is_combination_ = false; break;
        default: break;
      }
    }
  }

  // A screen of the window's new size at the factor followed; a pointer
  // movement where the pointer is wakes the program to take it.
  void WindowSizeChanged(int w, int h) {
    if (follow_factor_ <= 0) return;
    int out_w = w, out_h = h;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const int width = std::clamp(out_w / follow_factor_, kFollowMinWidth, kFollowMaxSide);
    const int height = std::clamp(out_h / follow_factor_, kFollowMinHeight, kFollowMaxSide);
    if (width == fb_->width && height == fb_->height) {
      resize_pending_ = false;
      return;
    }
    resize_pending_ = true;
    resize_w_ = width, resize_h_ = height;
    if (pointer_.x() >= 0) PushPointer(InputEvent::Kind::kPointerMove, pointer_.x(), pointer_.y(), 0);
  }

  // A key with a code of its own (Alt-X, Ctrl-A, F1 ...) is that key alone:
  // the text the window system may send for it as well is dropped.
  void KeyDown(const SDL_Keysym& sym) {
    const int key = WindowKeyCode(sym.sym, sym.mod);
    text_is_combination_ = key != 0;
    if (key) PushKey(key);
  }

  void PushKey(int key) {
    InputEvent e;
    e.kind = InputEvent::Kind::kKey;
    e.key = key;
    Push(e);
  }

  int ClampX(int x) const { return std::clamp(x, 0, fb_->width - 1); }
  int ClampY(int y) const { return std::clamp(y, 0, fb_->height - 1); }

  void PushPointer(InputEvent::Kind kind, int x, int y, int button) {
    InputEvent e;
    e.kind = kind;
    e.x = ClampX(x);
    e.y = ClampY(y);
    e.button = button;
    pointer_.Reported(e.x, e.y);
    Push(e);
  }

  // Notches away from the user are positive, whichever way the system
  // turns them; the position is the pointer's as last reported.
  void PushWheel(const SDL_MouseWheelEvent& wheel) {
    const int steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (steps == 0) return;
    InputEvent e;
    e.kind = InputEvent::Kind::kWheel;
    e.x = pointer_.x(), e.y = pointer_.y();
    e.steps = steps;
    const SDL_Keymod mod = SDL_GetModState();
    e.shift = ((mod & KMOD_RSHIFT) ? ShiftFlagRightShift : 0) | ((mod & KMOD_LSHIFT) ? ShiftFlagLeftShift : 0) |
              ((mod & KMOD_CTRL) ? ShiftFlagCtrl : 0) | ((mod & KMOD_ALT) ? ShiftFlagAlt : 0);
    Push(e);
  }

  void WarpPointer(int x, int y) override {
    // Already there (the user moved it there), or not over the window: a
    // warp would only snap the pointer to a pixel's centre, or take it from
    // another window.
    if (!pointer_.WarpMoves(x, y) || !window_ || SDL_GetMouseFocus() != window_) return;
    SDL_Rect viewport{};
    float scale_x = 1, scale_y = 1;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
    // The centre of the framebuffer pixel in window coordinates, which the
    // window system reports back as that pixel.
    SDL_WarpMouseInWindow(window_, static_cast<int>((viewport.x + x + 0.5f) * scale_x),
                          static_cast<int>((viewport.y + y + 0.5f) * scale_y));
    pointer_.Warped(x, y, SDL_GetTicks());
  }

  void Push(const InputEvent& e) { queue_.push_back(e); }

  // The sound device is tried once: without one, beeps are silent, and one
  // line says so (the sound system's own complaints would come with every
  // beep otherwise).
  bool OpenAudioOnce() {
    if (audio_tried_) return audio_ != 0;
    audio_tried_ = true;
    if (OpenAudio()) return true;
    std::fprintf(stderr, "No sound device (%s): beeps are silent.\n", SDL_GetError());
    return false;
  }

  bool OpenAudio() {
    if (!(subsystems_ & SDL_INIT_AUDIO)) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      subsystems_ |= SDL_INIT_AUDIO;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &WindowDisplay::FillAudio;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) rate_ = have.freq;
    return audio_ != 0;
  }

  static void FillAudio(void* self_ptr, Uint8* stream, int len) {
    auto* self = static_cast<WindowDisplay*>(self_ptr);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const unsigned f = self->frequency_.load();
    for (int i = 0; i < len / 2; ++i) {
      if (f == 0) {
        out[i] = 0;
        continue;
      }
      self->phase_ += 2.0 * f / self->rate_;
      while (self->phase_ >= 2.0) self->phase_ -= 2.0;
      out[i] = self->phase_ < 1.0 ? kToneVolume : -kToneVolume;
    }
  }

  const Framebuffer* fb_ = nullptr;
  Uint32 subsystems_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_tried_ = false;
  std::atomic<unsigned> frequency_{0};
  double phase_ = 0;  // 0..2: the first half of each period is high
  int rate_ = kAudioRate;
  uint64_t drawn_generation_ = ~uint64_t{0};
  bool stale_ = true;
  bool text_is_combination_ = false;  // the last key pressed had its own code
  std::deque<InputEvent> queue_;
  PointerBelief pointer_;  // the pointer's pixel as last reported or warped to
  int follow_factor_ = 0;       // FollowWindowSize
  bool resize_pending_ = false;  // a screen of resize_w_ x resize_h_ is asked for
  int resize_w_ = 0, resize_h_ = 0;
};

}  // namespace

bool DisplayFillingScreen(int base_w, int base_h, FillingScreen* screen) {
  if (DisplayKindFromEnvironment() != DisplayKind::kWindow) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Rect usable{};
  const bool known = UsableDesktop(&usable);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!known || usable.w <= 0 || usable.h <= 0) return false;
  *screen = FillingScreenFor(usable.w, usable.h, base_w, base_h);
  return true;
}

std::unique_ptr<DisplayBackend> MakeWindowDisplay() { return std::make_unique<WindowDisplay>(); }

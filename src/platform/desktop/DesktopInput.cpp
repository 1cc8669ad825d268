#include "platform/desktop/DesktopInput.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/eventcontrollerscroll.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/window.h>

#include "engine/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIEventSystem.h"
#include "platform/desktop/KeyNames.h"
#include "render/UiPainter.h"

namespace platform {
namespace {
using engine::PointerEvent;

// GDK numbers buttons 1 primary, 2 middle, 3 secondary; the engine 0 primary, 1 secondary, 2 middle.
int EngineButton(unsigned int gdkButton) {
  switch (gdkButton) {
    case 2: return 2;
    case 3: return 1;
    default: return 0;
  }
}
}  // namespace

DesktopInput::DesktopInput(std::function<engine::Scene*()> scene, std::function<void()> onInput)
    : scene_(std::move(scene)), onInput_(std::move(onInput)) {}

DesktopInput::~DesktopInput() { Detach(); }

void DesktopInput::Attach(Gtk::Window& window, Gtk::DrawingArea& area) {
  window_ = &window;
  area_ = &area;
  AddPointerControllers();
  AddKeyController();
  CreateInputMethod();
}

void DesktopInput::Inject(PointerEvent::Type type, double x, double y, int button) {
  pointerX_ = x;
  pointerY_ = y;
  onInput_();
  if (engine::Scene* scene = scene_())
    scene->InjectPointer({type, static_cast<float>(x), static_cast<float>(y), button});
}

void DesktopInput::AddPointerControllers() {
  auto drag = Gtk::GestureDrag::create();
  drag->set_button(0);
  Gtk::GestureDrag* d = drag.get();
  drag->signal_drag_begin().connect([this, d](double x, double y) {
    dragging_ = true;
    dragX_ = x;
    dragY_ = y;
    dragButton_ = EngineButton(d->get_current_button());
    area_->grab_focus();
    Inject(PointerEvent::Type::Move, x, y, dragButton_);
    Inject(PointerEvent::Type::Down, x, y, dragButton_);
  });
  drag->signal_drag_update().connect([this](double dx, double dy) {
    Inject(PointerEvent::Type::Move, dragX_ + dx, dragY_ + dy, dragButton_);
  });
  drag->signal_drag_end().connect([this](double dx, double dy) {
    if (!dragging_) return;
    dragging_ = false;
    Inject(PointerEvent::Type::Up, dragX_ + dx, dragY_ + dy, dragButton_);
  });
  // A touch taken over by the system, or a grab lost: release, so nothing stays pressed.
  drag->signal_cancel().connect([this](Gdk::EventSequence*) {
    if (!dragging_) return;
    dragging_ = false;
    Inject(PointerEvent::Type::Up, pointerX_, pointerY_, dragButton_);
  });
  area_->add_controller(drag);

  auto motion = Gtk::EventControllerMotion::create();
  motion->signal_motion().connect([this](double x, double y) {
    if (!dragging_) Inject(PointerEvent::Type::Move, x, y, 0);
  });
  // Leaving the window ends any hover highlight.
  motion->signal_leave().connect([this] {
    if (!dragging_) Inject(PointerEvent::Type::Move, -1, -1, 0);
  });
  area_->add_controller(motion);

  auto scroll = Gtk::EventControllerScroll::create();
  scroll->set_flags(Gtk::EventControllerScroll::Flags::VERTICAL);
  scroll->signal_scroll().connect(
      [this](double, double dy) {
        onInput_();
        if (engine::Scene* scene = scene_())
          scene->InjectPointer({PointerEvent::Type::Scroll, static_cast<float>(pointerX_),
                                static_cast<float>(pointerY_), 0, static_cast<float>(dy)});
        return true;
      },
      false);
  area_->add_controller(scroll);
}

void DesktopInput::AddKeyController() {
  auto keys = Gtk::EventControllerKey::create();
  // Before the window's own key handling, so Tab and the arrows reach the engine instead of moving focus.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  Gtk::EventControllerKey* k = keys.get();
  keys->signal_key_pressed().connect(
      [this, k](guint keyval, guint, Gdk::ModifierType) { return OnKey(k, keyval, true); }, false);
  keys->signal_key_released().connect([this, k](guint keyval, guint, Gdk::ModifierType) { OnKey(k, keyval, false); });
  window_->add_controller(keys);
}

bool DesktopInput::OnKey(Gtk::EventControllerKey* controller, guint keyval, bool down) {
  const std::string name = EngineKeyName(keyval);
  engine::Scene* scene = scene_();
  onInput_();
  // Modifiers are held state for the engine and stay visible to the input method, whose compose
  // sequences (Ctrl+Shift+U) watch their presses and releases.
  if (name == "Shift" || name == "Control") {
    if (scene && (down ? heldKeys_.insert(name).second : heldKeys_.erase(name) > 0)) scene->InjectKey({name, down});
    if (imActive_ && im_) {
      GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller->gobj()));
      if (event) return gtk_im_context_filter_keypress(im_, event);
    }
    return false;
  }
  // A key the engine saw go down hears its release even if a text field took the focus meanwhile, so
  // nothing stays held.
  if (!down && scene && heldKeys_.erase(name)) {
    scene->InjectKey({name, false});
    return true;
  }
  if (imActive_ && im_) {
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller->gobj()));
    if (event && gtk_im_context_filter_keypress(im_, event)) return true;
  }
  if (down && keyval == GDK_KEY_F11) {
    if (window_->property_fullscreened().get_value()) window_->unfullscreen();
    else window_->fullscreen();
    return true;
  }
  if (name.empty() || !scene || !down) return false;
  heldKeys_.insert(name);
  scene->InjectKey({name, true});
  return true;
}

void DesktopInput::OnActiveChanged(bool active) {
  if (active) {
    if (imActive_ && im_) gtk_im_context_focus_in(im_);
    return;
  }
  // Key releases that happen in another window never reach us: let go of everything held.
  if (engine::Scene* scene = scene_())
    for (const auto& k : heldKeys_) scene->InjectKey({k, false});
  heldKeys_.clear();
  if (imActive_ && im_) gtk_im_context_focus_out(im_);
}

void DesktopInput::CreateInputMethod() {
  im_ = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(im_, GTK_WIDGET(area_->gobj()));
  gtk_im_context_set_use_preedit(im_, TRUE);
  g_signal_connect(im_, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer data) {
                     auto* self = static_cast<DesktopInput*>(data);
                     self->pendingCommits_.emplace_back(text ? text : "");
                     self->onInput_();
                     self->preeditAfterCommit_.reset();
                   }),
                   this);
  g_signal_connect(im_, "preedit-changed", G_CALLBACK(+[](GtkIMContext* ctx, gpointer data) {
                     gchar* text = nullptr;
                     gtk_im_context_get_preedit_string(ctx, &text, nullptr, nullptr);
                     static_cast<DesktopInput*>(data)->OnPreedit(text ? text : "");
                     g_free(text);
                   }),
                   this);
  g_signal_connect(im_, "preedit-end", G_CALLBACK(+[](GtkIMContext*, gpointer data) {
                     static_cast<DesktopInput*>(data)->OnPreedit("");
                   }),
                   this);
}

// A composition reported after a commit waits until the committed text has reached the field; otherwise
// the field's insert would wipe it.
void DesktopInput::OnPreedit(const std::string& text) {
  onInput_();
  if (!pendingCommits_.empty()) preeditAfterCommit_ = text;
  else if (engine::Scene* scene = scene_()) scene->InjectPreedit(text);
}

void DesktopInput::BeforeTick(engine::Scene& scene) {
  for (auto& text : pendingCommits_) scene.InjectText(std::move(text));
  pendingCommits_.clear();
}

void DesktopInput::AfterTick(engine::Scene& scene) {
  if (preeditAfterCommit_) {
    scene.InjectPreedit(*preeditAfterCommit_);
    preeditAfterCommit_.reset();
  }
  UpdateInputMethod(scene);
}

void DesktopInput::UpdateInputMethod(engine::Scene& scene) {
  const bool wants = scene.ui().WantsText();
  if (wants != imActive_) {
    imActive_ = wants;
    if (wants) {
      gtk_im_context_focus_in(im_);
    } else {
      gtk_im_context_reset(im_);
      gtk_im_context_focus_out(im_);
    }
  }
  if (!imActive_) return;
  // The candidate window of an input method opens next to the field being typed in.
  if (engine::InputField* f = scene.ui().Focused()) {
    const render::PixelRect r = render::UiPixelRect(f->gameObject());
    GdkRectangle where{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                       static_cast<int>(r.height)};
    gtk_im_context_set_cursor_location(im_, &where);
  }
}

void DesktopInput::Detach() {
  if (im_) {
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_widget(im_, nullptr);
    g_object_unref(im_);
    im_ = nullptr;
  }
  imActive_ = false;
  pendingCommits_.clear();
  heldKeys_.clear();
  dragging_ = false;
  window_ = nullptr;
  area_ = nullptr;
}

}  // namespace platform

#include "support/DemoWindow.h"

#include <memory>
#include <thread>

// Last: Xlib defines macros (None, Status, Bool) that clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace lumivane::test {

namespace {

// Other tests' windows come and go while these calls look at them: errors about vanished windows
// are expected and must not end the test process, as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

DisplayConnection OpenDisplay() {
  XSetErrorHandler(IgnoreXError);
  return DisplayConnection(XOpenDisplay(nullptr));
}

Window ToWindow(const std::string& window) { return std::stoul(window); }

bool SendTo(Display* display, XEvent& event, long mask) {
  const Status sent = XSendEvent(display, event.xany.window, False, mask, &event);
  XSync(display, False);
  return sent != 0;
}

std::optional<pid_t> WindowPid(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  std::optional<pid_t> pid;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr && count == 1 && format == 32)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

std::string Title(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

bool IsMapped(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Window> FindViewableWindowOf(Display* display, pid_t pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i)
    if (WindowPid(display, children[i]) == pid && IsMapped(display, children[i]) &&
        Title(display, children[i]).rfind("Lumivane", 0) == 0)
      found = children[i];
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<std::string> FindDemoWindow(pid_t pid, std::chrono::seconds timeout) {
  const DisplayConnection display = OpenDisplay();
  if (!display) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (const std::optional<Window> window = FindViewableWindowOf(display.get(), pid))
      return std::to_string(*window);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::string WindowSize(const std::string& window) {
  const DisplayConnection display = OpenDisplay();
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display.get(), ToWindow(window), &attributes)) return "";
  return std::to_string(attributes.width) + "x" + std::to_string(attributes.height);
}

std::string WindowTitle(const std::string& window) {
  const DisplayConnection display = OpenDisplay();
  return display ? Title(display.get(), ToWindow(window)) : "";
}

// Sent to the window itself: a faked keyboard event (XTEST, which xdotool uses for a focused
// window) would reach whichever window has the focus, maybe another test's. A held key is a
// press without its release; an automatic repeat, as the window sees it, is a further press.
bool SendKeyEvents(const std::string& window, const std::vector<KeyEvent>& events) {
  const DisplayConnection display = OpenDisplay();
  if (!display) return false;
  for (const KeyEvent& keyEvent : events) {
    XEvent event{};
    event.xkey.type = keyEvent.press ? KeyPress : KeyRelease;
    event.xkey.display = display.get();
    event.xkey.window = ToWindow(window);
    event.xkey.root = DefaultRootWindow(display.get());
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display.get(), XStringToKeysym(keyEvent.key.c_str()));
    if (event.xkey.keycode == 0 ||
        !SendTo(display.get(), event, keyEvent.press ? KeyPressMask : KeyReleaseMask))
      return false;
  }
  return true;
}

bool SendMouseEvents(const std::string& window, const std::vector<MouseEvent>& events) {
  const DisplayConnection display = OpenDisplay();
  if (!display) return false;
  for (const MouseEvent& mouseEvent : events) {
    XEvent event{};
    const bool move = mouseEvent.kind == MouseEvent::kMove;
    // The button fields share their layout with the motion fields.
    event.xbutton.type = move ? MotionNotify : mouseEvent.kind == MouseEvent::kPress ? ButtonPress : ButtonRelease;
    event.xbutton.display = display.get();
    event.xbutton.window = ToWindow(window);
    event.xbutton.root = DefaultRootWindow(display.get());
    event.xbutton.time = CurrentTime;
    event.xbutton.same_screen = True;
    event.xbutton.x = mouseEvent.x;
    event.xbutton.y = mouseEvent.y;
    if (move)
      event.xmotion.state = 0;
    else
      event.xbutton.button = Button1;
    const long mask = move ? PointerMotionMask : mouseEvent.kind == MouseEvent::kPress ? ButtonPressMask : ButtonReleaseMask;
    if (!SendTo(display.get(), event, mask)) return false;
  }
  return true;
}

// A press alone: the program may end on it, and the window is gone before any release.
bool PressKey(const std::string& window, const std::string& key) {
  return SendKeyEvents(window, {{key, true}});
}

bool RequestClose(const std::string& window) {
  const DisplayConnection display = OpenDisplay();
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = ToWindow(window);
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  return SendTo(display.get(), event, NoEventMask);
}

struct WindowContents::Connection {
  DisplayConnection display;
};

WindowContents::WindowContents(const std::string& window)
    : connection_(new Connection{OpenDisplay()}), window_(ToWindow(window)) {
  // The redirection lasts as long as the connection that asked for it.
  if (connection_->display) XCompositeRedirectWindow(connection_->display.get(), window_, CompositeRedirectAutomatic);
}

WindowContents::~WindowContents() = default;

namespace {

// One channel of a pixel through the visual's mask, scaled to 8 bits.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<unsigned char>(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
}

}  // namespace

CapturedPicture WindowContents::Grab() const {
  Display* display = connection_->display.get();
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display, window_, &attributes)) return {};
  XImage* image = XGetImage(display, window_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {};
  CapturedPicture picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.rgb.reserve(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask})
        picture.rgb.push_back(Channel(pixel, mask));
    }
  XDestroyImage(image);
  return picture;
}

}  // namespace lumivane::test

/*
 * Asks mutter over D-Bus to record monitors, then receives the pictures as a PipeWire client and
 * keeps the latest of each as RGB. The constructor first works on the bus until each of mutter's
 * streams has named its node, then connects the test's own streams to the daemon and returns
 * without waiting for a picture. What the daemon sends is handled only while frame() turns the
 * loop, so ports are found, links made and formats agreed during those calls, on the caller's
 * thread. The callbacks share one state object, and an error they meet is stored there for frame()
 * to throw.
 */
#include "screen_cast.hpp"

#include "program.hpp"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Serves both as the bus name to call and as the interface that holds CreateSession.
const char* const service = "org.gnome.Mutter.ScreenCast";

} // namespace

// Owns the bus connection and the PipeWire objects. It is a member of ScreenCast, so when that
// constructor throws halfway this destructor still runs; that is why each handle starts null and
// is tested before release.
struct ScreenCast::Casts {
    // One monitor's cast: mutter's stream (its PipeWire node), the test's,
    // the link between them, and the last frame.
    struct Cast {
        // The stream callbacks are handed only their Cast; through this they reach the shared
        // error and link().
        Casts* casts = nullptr;
        std::string stream;
        // Mutter's node, not the test's. SPA_ID_INVALID means that PipeWireStreamAdded has not
        // come yet, and the constructor waits on that.
        std::uint32_t node = SPA_ID_INVALID;
        pw_stream* input = nullptr;
        spa_hook listener{};
        pw_proxy* link = nullptr;
        spa_video_info_raw format{};
        bool formatAgreed = false;
        // Tightly packed RGB, 3 bytes a pixel with no row padding, whatever stride the buffer had.
        // It changes together with width, height and frames.
        std::vector<std::uint8_t> frame;
        int width = 0, height = 0;
        // Counts only pictures stored, not buffers passed over, so frame() can tell a new picture
        // by a changed count.
        unsigned frames = 0;
    };
    struct Port {
        std::uint32_t id, node;
        bool output;
    };

    sd_bus* bus = nullptr;
    bool initialised = false;
    // Must not be resized once streams exist: PipeWire holds the address of each element as
    // callback data and of the listener hook inside it.
    std::vector<Cast> casts;
    // Ports of every node the registry announces, not just those of the casts; link() picks out
    // the ones it needs.
    std::vector<Port> ports;
    pw_main_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener{}, registryListener{};
    // PipeWire keeps pointers to these event tables rather than copies, so they must live as long
    // as the listeners do.
    pw_core_events coreEvents{};
    pw_registry_events registryEvents{};
    pw_stream_events streamEvents{};
    // Holds the latest error and is never cleared: after one failure, each later frame() call
    // throws, for whichever monitor it is asked.
    std::string error;

    // Handles what PipeWire sent, waiting up to `timeoutMs` for something;
    // how many things it handled.
    int iterate(int timeoutMs) { return pw_loop_iterate(pw_main_loop_get_loop(loop), timeoutMs); }

    // Links mutter's output port of each cast to the test's input port, once
    // both are known. PipeWire 1.x takes a link only with both ports named.
    void link()
    {
        for (Cast& cast : casts) {
            // Runs over all casts even while some have no stream yet, hence the null test. A
            // stream's own node id stays SPA_ID_INVALID until the daemon has made its node.
            const std::uint32_t ours = cast.input ? pw_stream_get_node_id(cast.input) : SPA_ID_INVALID;
            // A link already asked for is not asked for again, so this may be called after any
            // event that could complete a pair.
            if (cast.link || ours == SPA_ID_INVALID)
                continue;
            std::uint32_t out = SPA_ID_INVALID, in = SPA_ID_INVALID;
            for (const Port& p : ports) {
                if (p.node == cast.node && p.output)
                    out = p.id;
                if (p.node == ours && !p.output)
                    in = p.id;
            }
            if (out == SPA_ID_INVALID || in == SPA_ID_INVALID)
                continue;
            // Without lingering, the daemon drops the link when this client disconnects.
            pw_properties* properties = pw_properties_new(PW_KEY_OBJECT_LINGER, "false", nullptr);
            pw_properties_setf(properties, PW_KEY_LINK_OUTPUT_NODE, "%u", cast.node);
            pw_properties_setf(properties, PW_KEY_LINK_OUTPUT_PORT, "%u", out);
            pw_properties_setf(properties, PW_KEY_LINK_INPUT_NODE, "%u", ours);
            pw_properties_setf(properties, PW_KEY_LINK_INPUT_PORT, "%u", in);
            cast.link = static_cast<pw_proxy*>(pw_core_create_object(core, "link-factory", PW_TYPE_INTERFACE_Link,
                                                                     PW_VERSION_LINK, &properties->dict, 0));
            pw_properties_free(properties);
        }
    }

    // Called for each object the daemon has, those from before the listener as well as later ones.
    // A port names its owner by a decimal string, so "42" becomes node 42. The node's stream may
    // or may not be known by then, so link() is tried at each port.
    static void global(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                       const spa_dict* properties)
    {
        if (std::strcmp(type, PW_TYPE_INTERFACE_Port) != 0 || !properties)
            return;
        const char* node = spa_dict_lookup(properties, PW_KEY_NODE_ID);
        const char* direction = spa_dict_lookup(properties, PW_KEY_PORT_DIRECTION);
        if (!node || !direction)
            return;
        Casts* self = static_cast<Casts*>(data);
        self->ports.push_back({id, std::uint32_t(std::stoul(node)), std::strcmp(direction, "out") == 0});
        self->link();
    }

    // Callbacks are called from C code and must not throw, so the message is stored. PipeWire
    // gives the result as a negative errno value, which strerror needs turned positive.
    static void coreError(void* data, std::uint32_t id, int, int result, const char* message)
    {
        static_cast<Casts*>(data)->error = "PipeWire's error on object " + std::to_string(id) + ": " + message +
                                           " (" + std::strerror(-result) + ")";
    }

    // The test's node id becomes known during these changes, possibly after both ports were
    // announced, so linking is tried here as well as in global().
    static void stateChanged(void* data, pw_stream_state, pw_stream_state state, const char* message)
    {
        Cast* cast = static_cast<Cast*>(data);
        if (state == PW_STREAM_STATE_ERROR)
            cast->casts->error = "the screen cast's stream failed: " + std::string(message ? message : "");
        cast->casts->link();
    }

    // Stores the size and pixel layout that process() relies on. Other parameters, a null one and
    // formats other than raw video leave what was agreed before as it is.
    static void paramChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        Cast* cast = static_cast<Cast*>(data);
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        if (id == SPA_PARAM_Format && param && spa_format_parse(param, &mediaType, &mediaSubtype) >= 0 &&
            mediaType == SPA_MEDIA_TYPE_video && mediaSubtype == SPA_MEDIA_SUBTYPE_raw)
            cast->formatAgreed = spa_format_video_raw_parse(param, &cast->format) >= 0;
    }

    // Takes the newest frame waiting; buffers with no picture (corrupted,
    // or only the pointer's) are passed over.
    static void process(void* data)
    {
        Cast* cast = static_cast<Cast*>(data);
        pw_buffer* newest = nullptr;
        // Empties the queue, handing each older buffer back as soon as a newer one turns up, so
        // that at most one is held and mutter has buffers to draw in.
        for (pw_buffer* b; (b = pw_stream_dequeue_buffer(cast->input));) {
            if (newest)
                pw_stream_queue_buffer(cast->input, newest);
            newest = b;
        }
        if (!newest)
            return;
        const spa_data& d = newest->buffer->datas[0];
        const int width = int(cast->format.size.width), height = int(cast->format.size.height);
        // Bytes from one row to the next, which may exceed the pixels' own. Where the chunk gives
        // none, rows are taken as packed: 1920 pixels make 7680 bytes.
        const std::size_t stride = d.chunk && d.chunk->stride > 0 ? std::size_t(d.chunk->stride) : 4u * width;
        // The last condition keeps the copy inside the mapped memory: at 1920x1080 with stride
        // 7680 and offset 0, maxsize must be at least 8294400. A buffer failing any condition
        // leaves the previous frame and the count untouched.
        if (cast->formatAgreed && d.data && d.chunk && d.chunk->size > 0 &&
            !(d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) && d.chunk->offset + stride * height <= d.maxsize) {
            // Blue, green, red and a fourth byte a pixel.
            const std::uint8_t* pixels = static_cast<const std::uint8_t*>(d.data) + d.chunk->offset;
            cast->frame.resize(std::size_t(width) * height * 3);
            std::uint8_t* to = cast->frame.data();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, to += 3) {
                    const std::uint8_t* p = pixels + y * stride + 4 * x;
                    to[0] = p[2], to[1] = p[1], to[2] = p[0];
                }
            cast->width = width;
            cast->height = height;
            ++cast->frames;
        }
        // Given back whether or not it was used; a buffer kept here would be lost to the stream.
        pw_stream_queue_buffer(cast->input, newest);
    }

    // The signal's sender path tells which cast the node belongs to. Returning 0 lets the bus go
    // on to other handlers of the same message.
    static int streamAdded(sd_bus_message* message, void* data, sd_bus_error*)
    {
        std::uint32_t node = 0;
        const char* path = sd_bus_message_get_path(message);
        if (sd_bus_message_read(message, "u", &node) >= 0 && path)
            for (Cast& cast : static_cast<Casts*>(data)->casts)
                if (cast.stream == path)
                    cast.node = node;
        return 0;
    }

    ~Casts()
    {
        // Released in reverse order of making: links and streams are proxies on the core, the core
        // belongs to the context, and the context runs on the loop.
        for (Cast& cast : casts) {
            if (cast.link)
                pw_proxy_destroy(cast.link);
            if (cast.input)
                pw_stream_destroy(cast.input);
        }
        if (registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop) {
            pw_loop_leave(pw_main_loop_get_loop(loop));
            pw_main_loop_destroy(loop);
        }
        if (initialised)
            pw_deinit();
        // Closing the connection ends mutter's screen cast session.
        if (bus)
            sd_bus_flush_close_unref(bus);
    }
};

ScreenCast::ScreenCast(sd_bus* bus, const std::string& pipewire, const std::vector<std::string>& connectors)
    : casts_(std::make_unique<Casts>())
{
    Casts& c = *casts_;
    // Taken before anything can throw, so that the connection is closed on failure too.
    c.bus = bus;
    c.casts.resize(connectors.size());

    // The session, and a stream of each monitor in it.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    int result;
    // Builds the exception and frees what the bus calls left. The reason is the D-Bus error's text
    // if there is one, else the errno value in `result`, so `result` must be set to a negative
    // errno before each use.
    const auto failed = [&](const std::string& what) {
        const std::string why = error.message ? error.message : std::strerror(-result);
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return std::runtime_error("mutter's screen cast: " + what + " failed: " + why);
    };
    if ((result = sd_bus_call_method(c.bus, service, "/org/gnome/Mutter/ScreenCast", service, "CreateSession",
                                     &error, &reply, "a{sv}", 0)) < 0 ||
        (result = sd_bus_message_read(reply, "o", &path)) < 0)
        throw failed("CreateSession");
    // `path` points into the reply, so it is copied before the reply is released.
    const std::string session = path;
    reply = sd_bus_message_unref(reply);
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        c.casts[i].casts = &c;
        if ((result = sd_bus_call_method(c.bus, service, session.c_str(), "org.gnome.Mutter.ScreenCast.Session",
                                         "RecordMonitor", &error, &reply, "sa{sv}", connectors[i].c_str(), 0)) < 0 ||
            (result = sd_bus_message_read(reply, "o", &path)) < 0)
            throw failed("RecordMonitor " + connectors[i]);
        c.casts[i].stream = path;
        reply = sd_bus_message_unref(reply);
        // Each stream names its PipeWire node once the session starts.
        if ((result = sd_bus_match_signal(c.bus, nullptr, service, c.casts[i].stream.c_str(),
                                          "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
                                          Casts::streamAdded, &c)) < 0)
            throw failed("watching " + c.casts[i].stream);
    }
    // Comes after the signal matches above: a node announced before its match was in place would
    // be missed, and the loop below would run into its time limit.
    if ((result = sd_bus_call_method(c.bus, service, session.c_str(), "org.gnome.Mutter.ScreenCast.Session", "Start",
                                     &error, nullptr, "")) < 0)
        throw failed("Start");
    const double until = now() + 30;
    const auto nodeMissing = [](const Casts::Cast& cast) { return cast.node == SPA_ID_INVALID; };
    while (std::any_of(c.casts.begin(), c.casts.end(), nodeMissing)) {
        if (now() > until) {
            result = -ETIMEDOUT;
            throw failed("waiting for the streams' nodes");
        }
        if ((result = sd_bus_process(c.bus, nullptr)) < 0)
            throw failed("reading the bus");
        // A positive result means that a message was handled and more may be queued; only at 0
        // does it sleep, for up to 0.1 s, before the time limit is looked at again.
        if (result == 0)
            sd_bus_wait(c.bus, 100000);
    }

    // The test's streams, each taking a monitor's frames in shared memory
    // (no modifier offered, so mutter sends no DMA-BUF), as mutter draws
    // them: blue, green, red and a byte not used.
    pw_init(nullptr, nullptr);
    c.initialised = true;
    c.loop = pw_main_loop_new(nullptr);
    // A loop must be entered by the thread that iterates it; the destructor leaves it again.
    pw_loop_enter(pw_main_loop_get_loop(c.loop));
    c.context = pw_context_new(pw_main_loop_get_loop(c.loop), nullptr, 0);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, pipewire.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved before close(), which may change errno.
        result = -errno;
        if (fd >= 0)
            close(fd);
        throw failed("connecting to PipeWire at " + pipewire);
    }
    // The context takes over `fd` and closes it on disconnect or on failure, so it is not closed
    // here.
    c.core = pw_context_connect_fd(c.context, fd, nullptr, 0);
    if (!c.core) {
        result = -errno;
        throw failed("connecting to PipeWire at " + pipewire);
    }
    c.coreEvents.version = PW_VERSION_CORE_EVENTS;
    c.coreEvents.error = Casts::coreError;
    pw_core_add_listener(c.core, &c.coreListener, &c.coreEvents, &c);
    c.registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    c.registryEvents.global = Casts::global;
    c.registry = pw_core_get_registry(c.core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(c.registry, &c.registryListener, &c.registryEvents, &c);
    c.streamEvents.version = PW_VERSION_STREAM_EVENTS;
    c.streamEvents.state_changed = Casts::stateChanged;
    c.streamEvents.param_changed = Casts::paramChanged;
    c.streamEvents.process = Casts::process;
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        Casts::Cast& cast = c.casts[i];
        cast.input = pw_stream_new(c.core, connectors[i].c_str(),
                                   pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                     PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        pw_stream_add_listener(cast.input, &cast.listener, &c.streamEvents, &cast);
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        // The size is left to mutter: any from 1x1 to 16384x16384 is accepted, and paramChanged()
        // learns which it chose.
        const spa_rectangle smallest{1, 1}, largest{16384, 16384};
        const spa_pod* formats = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&smallest, &smallest, &largest)));
        // No target and no autoconnect flag, since link() makes the connection. MAP_BUFFERS has
        // PipeWire map the memory so that process() finds a data pointer. Without the realtime
        // flag, process() runs in the loop that frame() turns, so the frame needs no lock.
        if (pw_stream_connect(cast.input, PW_DIRECTION_INPUT, PW_ID_ANY, PW_STREAM_FLAG_MAP_BUFFERS, &formats, 1) < 0) {
            result = -errno;
            throw failed("connecting the stream of " + connectors[i]);
        }
    }
}

// Defined here because unique_ptr needs the complete Casts to delete it, and the header only
// declares that type.
ScreenCast::~ScreenCast() = default;

// Throws std::out_of_range for an index past the connectors given to the constructor.
std::vector<std::uint8_t> ScreenCast::frame(std::size_t index, int width, int height)
{
    Casts& c = *casts_;
    Casts::Cast& cast = c.casts.at(index);
    // What waits is from before the call.
    for (int i = 0; i < 100 && c.iterate(0) > 0; ++i) {
    }
    // Read after the backlog is handled, so that pictures already waiting do not count as new. The
    // backlog loop stops after 100 rounds in case events keep coming.
    const unsigned before = cast.frames;
    const double start = now();
    // The limit depends on whether any picture has ever come: with 5 stored, it waits 1 s for a
    // sixth and then settles for the fifth; with none, it waits up to 30 s for the first, whose
    // arrival ends the loop.
    while (c.error.empty() && (cast.frames == before || cast.frames == 0) &&
           now() < start + (cast.frames > 0 ? 1 : 30))
        c.iterate(10);
    if (!c.error.empty())
        throw std::runtime_error(c.error);
    if (cast.frames == 0)
        throw std::runtime_error("mutter sent no frame of monitor " + std::to_string(index) + " in 30 s");
    // Checked on the stored picture, so a caller that indexes by its own width and height cannot
    // read past the end.
    if (cast.width != width || cast.height != height)
        throw std::runtime_error("mutter's frame of monitor " + std::to_string(index) + " is " +
                                 std::to_string(cast.width) + "x" + std::to_string(cast.height) + ", not " +
                                 std::to_string(width) + "x" + std::to_string(height));
    return cast.frame;
}

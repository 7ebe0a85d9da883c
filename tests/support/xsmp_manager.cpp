// A small X session manager (XSMP on libSM/libICE) for the end-to-end tests: it listens for
// clients, prints the SESSION_MANAGER value to use, and then does what the lines written to
// its control file ask; every message a client sends is written to its event file, one per
// line, so a script can wait for it.
//
//   xsmp_manager CONTROL_FIFO EVENT_FILE
//
// Control lines: "save TYPE SHUTDOWN STYLE" (TYPE local|global|both, SHUTDOWN 0|1, STYLE
// none|errors|any) sends SaveYourself to every client; "die" and "cancel" (ShutdownCancelled)
// likewise; "quit" ends the manager. Events: "registered", "interact-request", "phase2-request",
// "save-done 1|0", "save-complete" (sent by the manager once a checkpoint is done),
// "closed" and "gone".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Opened for appending; Event flushes after each line, so a script reading the file sees each
// message as soon as it is written.
FILE* g_events = nullptr;
// Session connections recorded by NewClient; the save, die and cancel control lines go to each of
// them.
std::vector<SmsConn> g_clients;
std::vector<IceConn> g_ice; // every accepted connection, also before its client registers
bool g_shutdown = false;    // the save in progress ends the session

void Event(const std::string& line)
{
    std::fprintf(g_events, "%s\n", line.c_str());
    std::fflush(g_events);
}

// Keeps the id a client brings from an earlier session, else generates one; only a generated id is
// freed after the reply.
Status RegisterClient(SmsConn conn, SmPointer, char* previousId)
{
    char* id = previousId ? previousId : SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    if (id != previousId)
        std::free(id);
    Event("registered");
    return 1;
}

// Interaction is granted at once, so a client that asks never waits on other clients.
void InteractRequest(SmsConn conn, SmPointer, int)
{
    Event("interact-request");
    SmsInteract(conn);
}

void InteractDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    Event(std::string("interact-done ") + (cancelShutdown ? "1" : "0"));
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool)
{
    Event("save-request");
}

// Phase 2 is granted at once to the asking client, without waiting for the rest to finish phase 1.
void Phase2Request(SmsConn conn, SmPointer)
{
    Event("phase2-request");
    SmsSaveYourselfPhase2(conn);
}

void SaveYourselfDone(SmsConn conn, SmPointer, Bool success)
{
    Event(std::string("save-done ") + (success ? "1" : "0"));
    // Outside a shutdown, each client's checkpoint is confirmed as soon as it reports done. During
    // a shutdown save, no SaveComplete is sent, and the next step is left to a die or cancel
    // control line.
    if (!g_shutdown) {
        SmsSaveComplete(conn);
        Event("save-complete");
    }
}

void Forget(SmsConn conn)
{
    g_clients.erase(std::remove(g_clients.begin(), g_clients.end(), conn), g_clients.end());
}

void ForgetIce(IceConn ice)
{
    g_ice.erase(std::remove(g_ice.begin(), g_ice.end(), ice), g_ice.end());
}

// The connection is removed from both lists before it is freed, so the poll loop never touches it
// again. Shutdown negotiation is turned off so the close does not first ask the client.
void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    Event("closed");
    IceConn ice = SmsGetIceConnection(conn);
    Forget(conn);
    ForgetIce(ice);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}

// Properties are not kept: each one and its array are freed as soon as they arrive, and
// GetProperties answers with none.
void SetProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

// Called when a client starts the session protocol on an accepted ICE connection. It installs
// every callback, sets the matching mask bits and records the connection, before the client
// registers.
Status NewClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
{
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = RegisterClient;
    cb->interact_request.callback = InteractRequest;
    cb->interact_done.callback = InteractDone;
    cb->save_yourself_request.callback = SaveYourselfRequest;
    cb->save_yourself_phase2_request.callback = Phase2Request;
    cb->save_yourself_done.callback = SaveYourselfDone;
    cb->close_connection.callback = CloseConnection;
    cb->set_properties.callback = SetProperties;
    cb->delete_properties.callback = DeleteProperties;
    cb->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    g_clients.push_back(conn);
    return 1;
}

// Only clients of this test connect; no authority file is needed.
Bool AnyHost(char*)
{
    return True;
}

// An unknown TYPE falls back to SmSaveBoth and an unknown STYLE to SmInteractStyleAny. For
// example, "save local 1 errors" sends every client a local, shutting-down save with error-only
// interaction and marks the session as ending.
void Control(const std::string& line, bool& quit)
{
    char type[16] = "", style[16] = "";
    int shutdown = 0;
    // Each %15s leaves room for the terminator in its 16-byte buffer.
    if (std::sscanf(line.c_str(), "save %15s %d %15s", type, &shutdown, style) == 3) {
        int t = !std::strcmp(type, "local")    ? SmSaveLocal
                : !std::strcmp(type, "global") ? SmSaveGlobal
                                               : SmSaveBoth;
        int s = !std::strcmp(style, "none")     ? SmInteractStyleNone
                : !std::strcmp(style, "errors") ? SmInteractStyleErrors
                                                : SmInteractStyleAny;
        g_shutdown = shutdown != 0;
        for (SmsConn c : g_clients)
            SmsSaveYourself(c, t, shutdown ? True : False, s, False);
    } else if (line == "die") {
        for (SmsConn c : g_clients)
            SmsDie(c);
    } else if (line == "cancel") {
        // After a cancel, later save-done replies get SaveComplete again.
        g_shutdown = false;
        for (SmsConn c : g_clients)
            SmsShutdownCancelled(c);
    } else if (line == "quit") {
        quit = true;
    } else if (!line.empty()) {
        std::fprintf(stderr, "xsmp_manager: unknown control line '%s'\n", line.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xsmp_manager CONTROL_FIFO EVENT_FILE\n");
        return 2;
    }
    // Read and write, so that no writer closing it ever gives an end of file.
    int control = ::open(argv[1], O_RDWR | O_NONBLOCK | O_CLOEXEC);
    g_events = std::fopen(argv[2], "a");
    if (control < 0 || !g_events) {
        std::perror("xsmp_manager");
        return 1;
    }
    char error[256] = "";
    // NewClient runs for each client that starts the protocol; AnyHost accepts every host.
    if (!SmsInitialize("tirl-test", "1.0", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "xsmp_manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    // A zero count fails as well, since no client could connect without a listener.
    if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "xsmp_manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], AnyHost);
    // The local socket only: the tests need no network.
    std::string ids;
    for (int i = 0; i < count; ++i) {
        char* id = IceGetListenConnectionString(listeners[i]);
        if (std::strncmp(id, "local/", 6) == 0)
            ids = id;
        std::free(id);
    }
    // When no local transport is listening, the full list of network ids is printed instead.
    if (ids.empty()) {
        char* all = IceComposeNetworkIdList(count, listeners);
        ids = all;
        std::free(all);
    }
    // The single printed line is the SESSION_MANAGER value; it is flushed so it reaches a pipe
    // before the loop blocks.
    std::printf("%s\n", ids.c_str());
    std::fflush(stdout);

    std::string pending;
    bool quit = false;
    while (!quit) {
        // Rebuilt every turn: index 0 is the control FIFO, then count listeners, then one entry
        // per connection in conns, in that order.
        std::vector<pollfd> fds;
        fds.push_back({control, POLLIN, 0});
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        // A copy, because message processing can reach CloseConnection, which erases from g_ice
        // while the connections are still being walked.
        const std::vector<IceConn> conns = g_ice;
        for (IceConn c : conns)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        // No timeout; a failed poll, such as one cut short by a signal, just starts a new turn.
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char buf[256];
            ssize_t n;
            // The descriptor is non-blocking, so this reads everything available and then stops. A
            // partial line stays in pending until its newline arrives.
            while ((n = ::read(control, buf, sizeof buf)) > 0)
                pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                // A quit line still lets the rest of this turn run; the loop ends before the next
                // poll.
                Control(line, quit);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!(fds[1 + i].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(listeners[i], &status);
            if (!ice)
                continue;
            // Runs the connection set-up to its end; the protocol set-up then adds the client.
            IceConnectStatus cs;
            // Accepting only starts the handshake, so messages are processed until it settles. An
            // I/O error leaves the status pending, and the connection is then closed.
            while ((cs = IceConnectionStatus(ice)) == IceConnectPending)
                if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
                    break;
            if (cs == IceConnectAccepted)
                g_ice.push_back(ice);
            else
                IceCloseConnection(ice);
        }
        for (size_t k = 0; k < conns.size(); ++k) {
            // Hang-up and error are checked as well, so a client that vanished is processed and
            // its I/O error handled.
            if (!(fds[1 + count + k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (std::find(g_ice.begin(), g_ice.end(), conns[k]) == g_ice.end())
                continue; // closed meanwhile
            IceProcessMessagesStatus st = IceProcessMessages(conns[k], nullptr, nullptr);
            // The client went away without closing. Its session connection, if it registered, is
            // cleaned up first; then the ICE connection is dropped, closed without negotiation,
            // and reported as gone.
            if (st == IceProcessMessagesIOError) {
                for (SmsConn c : g_clients) {
                    if (SmsGetIceConnection(c) == conns[k]) {
                        Forget(c);
                        SmsCleanUp(c);
                        break;
                    }
                }
                ForgetIce(conns[k]);
                IceSetShutdownNegotiation(conns[k], False);
                IceCloseConnection(conns[k]);
                Event("gone");
            } else if (st == IceProcessMessagesConnectionClosed) {
                // On a closed connection, only its list entry is dropped here.
                ForgetIce(conns[k]);
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}

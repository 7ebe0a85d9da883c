// A folder whose files hang, as on a dead network share: `hangfs MOUNTPOINT` mounts it and
// serves until it is killed (the kernel then fails every request still waiting). As on a
// real share, a process that waits can still be killed: a fatal signal ends its wait.
//   hang-open.wav  its open never returns
//   hang-read.wav  opens, but no read of it ever returns
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* const kHangOpen = "/hang-open.wav";
static const char* const kHangRead = "/hang-read.wav";
// Large enough to look like a sound worth reading.
static const off_t kSize = 1 << 20;

// Until the kernel says that the process waiting has been signalled.
static int Forever(void)
{
    while (!fuse_interrupted())
        pause();
    return -EINTR;
}

static int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (strcmp(path, kHangOpen) != 0 && strcmp(path, kHangRead) != 0)
        return -ENOENT;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = kSize;
    return 0;
}

static int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                   enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    if (strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    fill(buf, kHangOpen + 1, NULL, 0, 0);
    fill(buf, kHangRead + 1, NULL, 0, 0);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    if (strcmp(path, kHangOpen) == 0)
        return Forever();
    if (strcmp(path, kHangRead) != 0)
        return -ENOENT;
    // Reads must reach this program rather than the page cache.
    fi->direct_io = 1;
    return 0;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    (void)buf;
    (void)size;
    (void)offset;
    (void)fi;
    return Forever();
}

static void Interrupted(int signal)
{
    (void)signal;
}

// A waiting process's signals are passed on to the thread that serves it, as SIGUSR1.
static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->intr = 1;
    return NULL;
}

static const struct fuse_operations kOperations = {
    .getattr = GetAttr,
    .open = Open,
    .read = Read,
    .readdir = ReadDir,
    .init = Init,
};

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: hangfs MOUNTPOINT\n");
        return 2;
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = Interrupted; // only to end the pause
    sigaction(SIGUSR1, &action, NULL);
    // In the foreground, one thread per request, so that a hanging one holds up no other.
    char* args[] = {argv[0], "-f", argv[1], NULL};
    return fuse_main(3, args, &kOperations, NULL);
}

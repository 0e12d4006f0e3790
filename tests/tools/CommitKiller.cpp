// Runs one statement on a database with the Firebird client and commits it,
// killing its own process (SIGKILL) a given number of microseconds after the
// statement was sent: what a power cut or a kill -9 does to a program in the
// middle of a commit. The tests use it to leave a host database as an
// interrupted program would.
//
//   sagres_commit_killer DATABASE STATEMENT MICROSECONDS
//
// MICROSECONDS < 0 lets the commit end and prints, on stdout, how long the
// statement and its commit took, in microseconds.

#include <ibase.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

int fail(const ISC_STATUS *status, const char *what)
{
    char buffer[512];
    const ISC_STATUS *cursor = status;
    std::fprintf(stderr, "%s:", what);
    while (fb_interpret(buffer, sizeof buffer, &cursor))
        std::fprintf(stderr, " %s", buffer);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATABASE STATEMENT MICROSECONDS\n", argv[0]);
        return 2;
    }
    const long killAfter = std::atol(argv[3]);
    char dpb[64];
    int n = 0;
    dpb[n++] = isc_dpb_version1;
    dpb[n++] = isc_dpb_user_name;
    dpb[n++] = 6;
    std::memcpy(dpb + n, "SYSDBA", 6);
    n += 6;
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_attach_database(status, 0, argv[1], &db, short(n), dpb))
        return fail(status, "attach");
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr))
        return fail(status, "start");
    const auto start = std::chrono::steady_clock::now();
    if (killAfter >= 0)
        std::thread([killAfter] {
            std::this_thread::sleep_for(std::chrono::microseconds(killAfter));
            ::kill(::getpid(), SIGKILL);
        }).detach();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, argv[2], SQL_DIALECT_V6, nullptr))
        return fail(status, "execute");
    if (isc_commit_transaction(status, &tr))
        return fail(status, "commit");
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    isc_detach_database(status, &db);
    // Killed or not, the process ends at the same point of its work.
    if (killAfter >= 0)
        ::pause();
    return 0;
}

/* Times commands in interleaved rounds and prints medians and paired ratios.
 *
 *   timer ROUNDS PLAN
 *
 * PLAN has one command a line, "label<TAB>program<TAB>arg<TAB>arg...", and
 * ratio lines "=<TAB>label<TAB>label". A field "<FILE" stands for the lines
 * of FILE, one argument each (the names a shell expands a pattern to); a
 * first field "cd=DIR" after the label runs the command in DIR. In each
 * round every command runs once (the order rotated from round to round), in
 * a new session with standard input and output on /dev/null; a sample is
 * the time from fork to the end of its wait, with nothing else forked. A
 * ratio is the median, over the
 * rounds, of the two commands' times in the same round. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCommands = 96, kMaxFields = 32, kMaxRatios = 128 };

struct Command {
    char* label;
    char* directory; /* where it runs; null: here */
    char** argv;
    double* samples;
};

static struct Command commands[kMaxCommands];
static int command_count;
static int ratios[kMaxRatios][2];
static int ratio_count;

static double now_us(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

static int find(const char* label) {
    for (int i = 0; i < command_count; ++i)
        if (strcmp(commands[i].label, label) == 0) return i;
    fprintf(stderr, "timer: no command labelled %s\n", label);
    exit(2);
}

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double median(const double* values, int n) {
    double* sorted = malloc(sizeof *sorted * (size_t)n);
    memcpy(sorted, values, sizeof *sorted * (size_t)n);
    qsort(sorted, (size_t)n, sizeof *sorted, by_value);
    const double m = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    free(sorted);
    return m;
}

static double run(struct Command* c) {
    const double start = now_us();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid(); /* no controlling terminal: qv writes plain text */
        if (c->directory && chdir(c->directory) != 0) _exit(127);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execv(c->argv[0], c->argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double end = now_us();
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        fprintf(stderr, "timer: %s failed to run\n", c->label);
        exit(2);
    }
    return end - start;
}

/* The `n` fields as an argument vector, each "<FILE" as its lines. */
static char** expanded(char** fields, int n) {
    size_t count = 0, room = 16;
    char** argv = malloc(room * sizeof *argv);
    for (int i = 0; i < n; ++i) {
        if (fields[i][0] != '<') {
            if (count + 2 > room) argv = realloc(argv, (room *= 2) * sizeof *argv);
            argv[count++] = fields[i];
            continue;
        }
        FILE* list = fopen(fields[i] + 1, "r");
        if (!list) {
            fprintf(stderr, "timer: cannot read %s\n", fields[i] + 1);
            exit(2);
        }
        char* word = NULL;
        size_t size = 0;
        while (getline(&word, &size, list) > 0) {
            if (count + 2 > room) argv = realloc(argv, (room *= 2) * sizeof *argv);
            word[strcspn(word, "\n")] = '\0';
            argv[count++] = strdup(word);
        }
        free(word);
        fclose(list);
    }
    argv[count] = NULL;
    return argv;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: timer ROUNDS PLAN\n");
        return 2;
    }
    const int rounds = atoi(argv[1]);
    FILE* plan = fopen(argv[2], "r");
    if (rounds < 1 || !plan) {
        fprintf(stderr, "timer: bad rounds or plan\n");
        return 2;
    }
    char line[4096];
    while (fgets(line, sizeof line, plan)) {
        line[strcspn(line, "\n")] = '\0';
        if (!line[0]) continue;
        char* fields[kMaxFields + 1];
        int n = 0;
        for (char* f = strtok(line, "\t"); f && n < kMaxFields; f = strtok(NULL, "\t"))
            fields[n++] = strdup(f);
        if (strcmp(fields[0], "=") == 0 && n == 3 && ratio_count < kMaxRatios) {
            ratios[ratio_count][0] = find(fields[1]);
            ratios[ratio_count][1] = find(fields[2]);
            ++ratio_count;
        } else if (n >= 2 && command_count < kMaxCommands) {
            struct Command* c = &commands[command_count++];
            c->label = fields[0];
            int first = 1;
            if (strncmp(fields[1], "cd=", 3) == 0) c->directory = fields[first++] + 3;
            c->argv = expanded(fields + first, n - first);
            c->samples = calloc((size_t)rounds, sizeof(double));
        }
    }
    for (int i = 0; i < command_count; ++i) run(&commands[i]); /* warm the caches */
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < command_count; ++k) {
            const int i = (k + r) % command_count;
            commands[i].samples[r] = run(&commands[i]);
        }
    printf("%-28s %10s\n", "command", "median ms");
    for (int i = 0; i < command_count; ++i)
        printf("%-28s %10.3f\n", commands[i].label, median(commands[i].samples, rounds) / 1000);
    printf("\n%-40s %8s\n", "paired ratio (median over rounds)", "ratio");
    double* per_round = malloc(sizeof(double) * (size_t)rounds);
    for (int k = 0; k < ratio_count; ++k) {
        const struct Command* a = &commands[ratios[k][0]];
        const struct Command* b = &commands[ratios[k][1]];
        for (int r = 0; r < rounds; ++r) per_round[r] = a->samples[r] / b->samples[r];
        char name[128];
        snprintf(name, sizeof name, "%s / %s", a->label, b->label);
        printf("%-40s %8.2f\n", name, median(per_round, rounds));
    }
    return 0;
}

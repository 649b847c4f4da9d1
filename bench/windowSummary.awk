# Summarises windowTimer's lines (tab-separated key=value, one line a run) as
# Markdown tables: median and range (min–max) of each figure, by program.
# Files: the start-up runs, then the runs that counted idle CPU and timed Run;
# each figure is taken from its own kind of run.
# Variables: program, and baselines (names joined by "|", empty ones skipped):
# the program's exec → first right picture, CPU time by then and RSS are
# divided by each baseline's run by run (the n-th run of one by the n-th of
# the other, run in the same round), and the ratios summarised.
BEGIN { FS = "\t" }

{
    split("", field)
    for (i = 1; i <= NF; ++i) {
        at = index($i, "=")
        field[substr($i, 1, at - 1)] = substr($i, at + 1)
    }
    name = field["name"]
    if (!(name in runs)) order[++programs] = name
    # The values of N that Run was timed with, in the order they were run.
    for (i = 1; i <= NF; ++i) {
        if ($i !~ /^releaseToResultN/) continue
        n = substr($i, length("releaseToResultN") + 1)
        sub(/Ms=.*/, "", n)
        if (!((name, n) in timedWith)) {
            timedWith[name, n] = 1
            nValue[name, ++nValues[name]] = n
        }
    }
    ++runs[name]
    later = FILENAME != ARGV[1]
    for (key in field) {
        if (key == "name" || later != (key ~ /^(idle|rss|release|picturesBeforeResult)/)) continue
        count = ++counts[name, key]
        value[name, key, count] = field[key]
    }
}

function sorted(name, key,    n, i, j, swap) {
    n = counts[name, key]
    for (i = 1; i <= n; ++i) list[i] = value[name, key, i] + 0
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && list[j - 1] > list[j]; --j) {
            swap = list[j]; list[j] = list[j - 1]; list[j - 1] = swap
        }
    return n
}

# The program's runs ÷ the other's, pair by pair, kept as the figure ("ratio" other, key); the pairs.
function ratios(other, key,    n, i) {
    n = counts[program, key]
    if (counts[other, key] < n) n = counts[other, key]
    for (i = 1; i <= n; ++i) value["ratio" other, key, i] = value[program, key, i] / value[other, key, i]
    counts["ratio" other, key] = n
    return n
}

function median(n) { return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2 }

# "median (min–max)" with the given decimals, or "–" when the figure was not taken.
function figure(name, key, decimals,    n, format) {
    n = sorted(name, key)
    if (n == 0) return "–"
    format = "%." decimals "f"
    if (list[1] == list[n]) return sprintf(format, list[1])
    return sprintf(format " (" format "–" format ")", median(n), list[1], list[n])
}

function runsWith(name, key, limit,    i, n, k) {
    n = 0
    for (i = 1; i <= counts[name, key]; ++i) if (value[name, key, i] + 0 > limit) ++n
    return n " of " counts[name, key]
}

END {
    print "| program | Mesa front end | exec → window mapped (ms) | exec → first right picture (ms) | runs that showed a wrong picture | CPU time by then (ms) | CPU time once settled (ms) | idle CPU (one core) | RSS (MiB) |"
    print "|---|---|---|---|---|---|---|---|---|"
    for (p = 1; p <= programs; ++p) {
        name = order[p]
        printf "| %s | %s | %s | %s | %s | %s | %s | %s %% | %s |\n", name, value[name, "mesa", 1],
            figure(name, "execToMapMs", 1), figure(name, "execToFirstRightMs", 1),
            runsWith(name, "wrongPictures", 0), figure(name, "cpuToFirstRightMs", 0),
            figure(name, "cpuToSettledMs", 0), figure(name, "idleCpuPercent", 1), figure(name, "rssMiB", 1)
    }

    header = 0
    count = split(baselines, baseline, "|")
    for (b = 1; b <= count; ++b) {
        other = baseline[b]
        if (other == "" || !(other in runs)) continue
        pairs = ratios(other, "execToFirstRightMs")
        ratios(other, "cpuToFirstRightMs")
        ratios(other, "rssMiB")
        if (!header) {
            printf "\n%s ÷ each, run by run, median (min–max):\n\n", program
            print "| ÷ | pairs | exec → first right picture | CPU time by then | RSS (idle runs) |"
            print "|---|---|---|---|---|"
            header = 1
        }
        printf "| %s | %d | %s | %s | %s |\n", other, pairs, figure("ratio" other, "execToFirstRightMs", 2),
            figure("ratio" other, "cpuToFirstRightMs", 2), figure("ratio" other, "rssMiB", 2)
        listed[b] = ""
        for (i = 1; i <= pairs; ++i)
            listed[b] = listed[b] (i > 1 ? ", " : "") sprintf("%.2f", value["ratio" other, "execToFirstRightMs", i])
    }
    if (header) {
        printf "\nexec → first right picture, run by run:\n"
        for (b = 1; b <= count; ++b) if (b in listed) printf "- ÷ %s: %s\n", baseline[b], listed[b]
    }

    latest = 0
    for (p = 1; p <= programs; ++p)
        for (i = 1; i <= counts[order[p], "firstRightUncertaintyMs"]; ++i)
            if (value[order[p], "firstRightUncertaintyMs", i] + 0 > latest) latest = value[order[p], "firstRightUncertaintyMs", i]
    printf "\nA picture read back while the window was still changing is dated at the end of its read: the first right pictures here are late by at most %.1f ms.\n", latest

    header = 0
    for (p = 1; p <= programs; ++p) {
        name = order[p]
        for (i = 1; i <= nValues[name]; ++i) {
            n = nValue[name, i]
            if (!header) {
                print "\n| program | N (X = 1) | Run's release → first picture (ms) | → picture with the result, as it settles (ms) | pictures between |"
                print "|---|---|---|---|---|"
                header = 1
            }
            printf "| %s | %s | %s | %s | %s |\n", name, n,
                figure(name, "releaseToFirstPictureN" n "Ms", 1), figure(name, "releaseToResultN" n "Ms", 1),
                figure(name, "picturesBeforeResultN" n, 0)
        }
    }
}

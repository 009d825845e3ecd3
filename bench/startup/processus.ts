// When a process started, in milliseconds since 1970, read from /proc (to 1/CLK_TCK, 10 ms
// on Linux): the start-up marks then count from the process itself, not from whoever started it.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const TOPS_PAR_SECONDE = 100;

/** Start instant of `pid`, or NaN when the process is gone. */
export function debutProcessus(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // Fields after the command name (which may hold spaces), counted from field 3.
    const champs = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const debutTops = Number(champs[22 - 3]);
    const maintenant = Date.now();
    const depuisAmorcage = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
    return maintenant - (depuisAmorcage - debutTops / TOPS_PAR_SECONDE) * 1000;
  } catch {
    return NaN;
  }
}

/** Children of `pid` whose command name starts with `nom`. */
export function enfants(pid: number, nom: string): number[] {
  try {
    return execFileSync('pgrep', ['-P', String(pid)])
      .toString()
      .trim()
      .split('\n')
      .map(Number)
      .filter((p) => p > 0 && readFileSync(`/proc/${p}/comm`, 'utf8').startsWith(nom));
  } catch {
    return [];
  }
}

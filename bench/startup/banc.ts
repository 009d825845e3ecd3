// What both windows' start-up benchmarks share: the X display and the server of the same
// UI build for the bare browser's side, the other build to compare with, and the wait for
// the page's own marks once the window is up. Each mark counts from the process's start.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll } from 'vitest';
import { APP_BINARY, Display, type DesktopApp } from '../../e2e/support/desktop';
import { startStaticServer, type StaticServer } from '../../e2e/support/static-server';
import { debutProcessus } from './processus';

/** Whether the application binary is built (the benchmarks are skipped without it). */
export const APPLICATION_PRESENTE = existsSync(APP_BINARY);
/** Another build of the application (MAVELO_BINARY_REFERENCE), restarted in turn with this one. */
export const REFERENCE = process.env.MAVELO_BINARY_REFERENCE;

export interface Banc {
  display(): Display;
  /** The UI build served over HTTP, as the bare browser reads it. */
  serveur(): StaticServer;
}

/** Opens the display and the server before the file's runs and closes them after. */
export function preparerBanc(): Banc {
  let display: Display | undefined;
  let serveur: StaticServer | undefined;
  beforeAll(async () => {
    if (!APPLICATION_PRESENTE) return;
    display = await Display.start();
    serveur = await startStaticServer(process.env.MAVELO_DIST ?? join(process.cwd(), 'dist'));
  });
  afterAll(async () => {
    display?.stop();
    await serveur?.close();
  });
  return { display: () => display as Display, serveur: () => serveur as StaticServer };
}

/**
 * Waits for `condition` in the application's page, then reads its marks with `lecture` (the
 * body of a function returning them) and when the application's process started (ms since 1970).
 */
export async function marquesApresDemarrage<M>(
  app: DesktopApp,
  condition: string,
  lecture: string,
): Promise<{ marques: M; processus: number }> {
  await app.waitForScript(condition, 30_000);
  const marques = await app.run<M>(lecture);
  return { marques, processus: debutProcessus(app.appPid() ?? 0) };
}

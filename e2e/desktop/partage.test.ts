import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../../ui/core/structure';
import { DesktopApp, ecranXvfb, FENETRES } from '../support/desktop';

const banc = ecranXvfb();

interface Statut {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  revision: number;
}

describe.each(FENETRES)('Wi-Fi sharing commands of the desktop window (%s)', (fenetre) => {
  it('starts the LAN server from the page, serves the marked page and the API, then stops', async () => {
    const app = await DesktopApp.launch(banc.display, undefined, { fenetre });
    try {
      const snapshot = JSON.stringify({ structure: { nomOrganisme: 'Comité de quartier Moungali' }, tables: {} });
      const statut = await app.run<Statut>(
        `return JSON.parse(await window.__MAVELO_HOST__.invoke('demarrer_serveur_wifi', { port: 0, snapshotJson: args[0] }));`,
        snapshot,
      );
      expect(statut.actif).toBe(true);
      expect(statut.url_base).toBe(`http://${statut.ip}:${statut.port}`);

      const local = `http://127.0.0.1:${statut.port}`;
      const info = (await (await fetch(`${local}/api/wifi/info`)).json()) as Record<string, unknown>;
      expect(info).toMatchObject({ mode_principal: true });
      // The page's own sharing cycle sees the server running and may already have published
      // its identity (a new installation's default name) over the one given at the start.
      expect(['Comité de quartier Moungali', structureParDefaut().nomOrganisme]).toContain(info.structure_nom);
      const page = await (await fetch(`${local}/rejoindre-equipe?invite=123456`)).text();
      expect(page).toContain('<meta name="mavelo-wifi-host" content="1" /></head>');

      // The pull hands its changes over under a mark, which the page confirms once stored.
      const tirage = await app.run<{ mutations: unknown[]; lot: number }>(
        `return JSON.parse(await window.__MAVELO_HOST__.invoke('tirer_mutations_wifi', {}));`,
      );
      expect(tirage.mutations).toEqual([]);
      expect(Number.isSafeInteger(tirage.lot)).toBe(true);
      const confirmation = await app.run<unknown>(
        `return JSON.parse(await window.__MAVELO_HOST__.invoke('confirmer_mutations_wifi', { lot: args[0] }));`,
        tirage.lot,
      );
      expect(confirmation).toEqual({ ok: true, restantes: 0 });

      await app.run(`await window.__MAVELO_HOST__.invoke('arreter_serveur_wifi', {}); return true;`);
      const arrete = await app.run<Statut>(`return JSON.parse(await window.__MAVELO_HOST__.invoke('etat_serveur_wifi', {}));`);
      expect(arrete.actif).toBe(false);
      expect(arrete.url_base).toBe('');
    } finally {
      await app.quit();
    }
  });
});

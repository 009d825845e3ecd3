import { describe, expect, it, vi } from 'vitest';
import { detecterModeCollaborateur, lireEntreesDetection, type EntreesDetection } from './detection';

const base: EntreesDetection = { invite: '', cheminRejoindre: false, metaHote: false, hoteNatif: false };

function reponse(statut: number, type: string, corps: string): typeof fetch {
  return vi.fn(async () => new Response(corps, { status: statut, headers: { 'content-type': type } }));
}
const JSON_T = 'application/json; charset=utf-8';
const principal = JSON.stringify({ mode_principal: true, structure_nom: 'Comité Bacongo', revision: 7 });

describe('detecterModeCollaborateur', () => {
  it.each<[string, Partial<EntreesDetection>, typeof fetch | 'aucune', boolean]>([
    ['native host, nothing asked', { hoteNatif: true, metaHote: true }, 'aucune', false],
    ['plain page without marker', {}, 'aucune', false],
    ['native host with a join path', { hoteNatif: true, cheminRejoindre: true }, reponse(200, JSON_T, principal), true],
    ['marker, server says principal', { metaHote: true }, reponse(200, JSON_T, principal), true],
    ['marker, JSON without the flag', { metaHote: true }, reponse(200, JSON_T, '{}'), false],
    ['invite, JSON without the flag', { invite: '123456' }, reponse(200, JSON_T, '{}'), true],
    ['path, server error', { cheminRejoindre: true }, reponse(500, JSON_T, '{}'), true],
    ['marker only, server error', { metaHote: true }, reponse(404, 'text/html', 'x'), false],
    ['invite, HTML success', { invite: '123456' }, reponse(200, 'text/html', '<html>'), false],
    ['path, garbage JSON', { cheminRejoindre: true }, reponse(200, JSON_T, '{oops'), true],
    [
      'invite, network error',
      { invite: '1' },
      vi.fn(async () => {
        throw new TypeError('réseau');
      }),
      true,
    ],
    [
      'marker, network error',
      { metaHote: true },
      vi.fn(async () => {
        throw new TypeError('réseau');
      }),
      false,
    ],
  ])('%s', async (_nom, entrees, requete, attendu) => {
    const espion = requete === 'aucune' ? vi.fn() : requete;
    const r = await detecterModeCollaborateur({ ...base, ...entrees }, espion as typeof fetch);
    expect(r.collaborateur).toBe(attendu);
    if (requete === 'aucune') expect(espion).not.toHaveBeenCalled();
  });

  it('keeps what the join screen needs', async () => {
    const r = await detecterModeCollaborateur({ ...base, metaHote: true, invite: '042917' }, reponse(200, JSON_T, principal));
    expect(r).toMatchObject({ collaborateur: true, invite: '042917', info: { structure_nom: 'Comité Bacongo', revision: 7 } });
  });

  it('does not wait forever for a silent server', async () => {
    const jamais: typeof fetch = (_u, init) =>
      new Promise((_res, rej) => init?.signal?.addEventListener('abort', () => rej(new Error('abandon'))));
    vi.useFakeTimers();
    const attente = detecterModeCollaborateur({ ...base, cheminRejoindre: true }, jamais);
    await vi.advanceTimersByTimeAsync(5000);
    vi.useRealTimers();
    expect((await attente).collaborateur).toBe(true);
  });

  it('reads the page address and marker', () => {
    const doc = { querySelector: (s: string) => (s.includes('mavelo-wifi-host') ? ({} as Element) : null) };
    expect(lireEntreesDetection({ search: '?invite=%20123456%20', pathname: '/rejoindre-equipe' }, doc, false)).toEqual({
      invite: '123456',
      cheminRejoindre: true,
      metaHote: true,
      hoteNatif: false,
    });
  });
});

import { describe, expect, it } from 'vitest';
import { avisFichierIllisible, lireFichiersIllisibles } from './fichiersIllisibles';

describe('fichiers illisibles du partage', () => {
  it('reads the listed files and leaves out what is not one', () => {
    expect(
      lireFichiersIllisibles([
        { fichier: 'wifi_pending.json', mis_de_cote: '/d/wifi_pending.illisible-2026-01-31-080509.json', le_ms: 1 },
        { fichier: 'wifi_state.json' },
        { mis_de_cote: '/d/x' },
        null,
        'wifi_state.json',
      ]),
    ).toEqual([
      { fichier: 'wifi_pending.json', misDeCote: '/d/wifi_pending.illisible-2026-01-31-080509.json' },
      { fichier: 'wifi_state.json', misDeCote: '' },
    ]);
    expect(lireFichiersIllisibles(undefined)).toEqual([]);
  });

  it.each([
    ['wifi_pending.json', '/d/wifi_pending.illisible-1.json', ['« /d/wifi_pending.illisible-1.json »', 'renverront']],
    ['wifi_state.json', '/d/wifi_state.illisible-1.json', ['« /d/wifi_state.illisible-1.json »', 'se reconnecter']],
    ['wifi_pending.json', '', ["n'a pas pu être mis de côté", 'renverront']],
  ])('tells the owner what %s held and where it is (%s)', (fichier, misDeCote, attendus) => {
    const avis = avisFichierIllisible({ fichier, misDeCote });
    expect(avis).toContain(fichier);
    for (const attendu of attendus) expect(avis).toContain(attendu);
  });
});

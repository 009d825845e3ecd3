// How a person settles the conflicts an installation lists: the first few, one at a time, each
// side chosen at random. A settled conflict records that the winner knowingly replaced the loser.
import type { Conflit } from '../../ui/core/conflitsEnAttente';
import { exempleDe, jetonDe, type Monde } from './monde';
import type { Modules } from './modules';

export async function reglerConflits(
  w: Monde,
  m: Modules,
  lieu: string,
  regler: (c: Conflit, choix: 'local' | 'distant') => Promise<boolean>,
): Promise<void> {
  for (let i = 0; i < 6; i++) {
    const c = m.conflits.conflitsEnAttente()[0];
    if (!c) return;
    w.invariants.verifierDifferenceVisible(m, c, lieu);
    const choix = w.rnd() < 0.5 ? 'local' : 'distant';
    let ok = false;
    try {
      ok = await regler(c, choix);
    } catch {
      ok = false;
    }
    w.noter(`${lieu} règle ${c.table}:${c.id.slice(0, 8)} (${c.source}) → ${choix}${ok ? '' : ' (non réglé)'}`);
    if (!ok) {
      if (m.conflits.conflitsEnAttente()[0] === c) m.conflits.retirerPremierConflit();
      continue;
    }
    const cle = `${c.table}:${c.id}`;
    const [gagnant, perdant] = choix === 'local' ? [c.local, c.distant] : [c.distant, c.local];
    const aUneVersion = (f: Conflit['local']): boolean => typeof f.op_uuid === 'string' && f.op_uuid !== '';
    // A record deleted since the conflict was listed reads as an empty side: choosing it leaves
    // the record deleted, as choosing a deletion does.
    const gagnantSupprime = c.vu === null && !aUneVersion(gagnant);
    const suppressionGagne = gagnantSupprime || (choix === 'local' && c.suppression === true) || (choix === 'distant' && c.suppressionDistante === true);
    const perdantSupprime = (choix === 'distant' && c.suppression === true) || (choix === 'local' && c.suppressionDistante === true);
    // Choosing the deletion deletes, knowingly, the version the person was shown beside it.
    if (suppressionGagne) {
      // Two deletions side by side delete no version.
      if (!perdantSupprime) w.filiation.noterSuppression(cle, jetonDe(perdant));
    }
    // An unmarked version is the sample's content, on either side: a person who keeps a change
    // over the sample a settlement had chosen replaces knowingly what that sample had replaced.
    // A losing side that is a deletion, or a record read as deleted since, is no version.
    else {
      const perdantVersion = !perdantSupprime && aUneVersion(perdant);
      w.filiation.ajouterRemplacement(jetonDe(gagnant) || exempleDe(cle), jetonDe(perdant) || (perdantVersion ? exempleDe(cle) : ''));
      w.filiation.noterChoix(cle, jetonDe(gagnant));
    }
    w.compter('conflitsRegles');
    if (m.conflits.conflitsEnAttente()[0] === c) m.conflits.retirerPremierConflit();
  }
}

// How a person settles the conflicts an installation lists: the first few, one at a time, each
// side chosen at random. A settled conflict records that the winner knowingly replaced the loser.
import type { Conflit } from '../../ui/core/conflitsEnAttente';
import { estObjet, exempleDe, jetonDe, type Monde } from './monde';
import type { Modules } from './modules';

export async function reglerConflits(
  w: Monde,
  m: Modules,
  lieu: string,
  regler: (c: Conflit, choix: 'local' | 'distant') => Promise<boolean>,
  /** The installation's stored record, read after a settlement (phones hold no copy to read). */
  lireStocke?: (c: Conflit) => Promise<unknown>,
): Promise<void> {
  for (let i = 0; i < 6; i++) {
    const c = m.conflits.conflitsEnAttente()[0];
    if (!c) return;
    w.invariants.verifierDifferenceVisible(m, c, lieu);
    const choix = w.rnd() < 0.5 ? 'local' : 'distant';
    const avant = lireStocke ? await lireStocke(c) : undefined;
    let ok = false;
    try {
      ok = await regler(c, choix);
    } catch {
      ok = false;
    }
    const cote = (f: Conflit['local'], supprime: boolean | undefined): string =>
      supprime ? 'suppression' : jetonDe(f) || (f.op_uuid ? 'exemple' : 'vide');
    const cotes = `${cote(c.local, c.suppression)} / ${cote(c.distant, c.suppressionDistante)}`;
    w.noter(`${lieu} règle ${c.table}:${c.id.slice(0, 8)} (${c.source}, ${cotes}) → ${choix}${ok ? '' : ' (non réglé)'}`);
    if (!ok) {
      if (m.conflits.conflitsEnAttente()[0] === c) m.conflits.retirerPremierConflit();
      continue;
    }
    const cle = `${c.table}:${c.id}`;
    const [gagnant, perdant] = choix === 'local' ? [c.local, c.distant] : [c.distant, c.local];
    // A record that moved since the conflict was listed and now reads as the other side leaves
    // nothing to choose: the settlement writes nothing, and the choice replaced nothing.
    if (lireStocke && !c.suppression && !c.suppressionDistante && c.vu) {
      const apres = await lireStocke(c);
      const intact = estObjet(avant) && estObjet(apres) && apres.op_uuid === avant.op_uuid;
      if (intact && apres.op_uuid !== c.vu.op_uuid && jetonDe(apres) !== jetonDe(gagnant) && jetonDe(apres) === jetonDe(perdant)) {
        w.noter(`${lieu} : ${c.table}:${c.id.slice(0, 8)} lit déjà ${jetonDe(perdant) || 'exemple'}, rien n'est écrit`);
        if (m.conflits.conflitsEnAttente()[0] === c) m.conflits.retirerPremierConflit();
        continue;
      }
    }
    const aUneVersion = (f: Conflit['local']): boolean => typeof f.op_uuid === 'string' && f.op_uuid !== '';
    // A record deleted since the conflict was listed reads as an empty side: choosing it leaves
    // the record deleted, as choosing a deletion does.
    const gagnantSupprime = c.vu === null && !aUneVersion(gagnant);
    const suppressionGagne =
      gagnantSupprime || (choix === 'local' && c.suppression === true) || (choix === 'distant' && c.suppressionDistante === true);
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

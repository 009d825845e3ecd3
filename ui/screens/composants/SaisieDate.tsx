// The date input of every form: typing mask and checks, segment selection and the
// calendar popover.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import {
  MESSAGE_DATE_OBLIGATOIRE,
  aujourdhui,
  isoVersFrancais,
  masquerDate,
  segmentAuCurseur,
  verifierDate,
  verifierDateSaisie,
} from '../../core/dates';
import { ATTRIBUT_CALENDRIER_OUVERT } from '../shell/contrat';
import { EVENEMENT_RETOUR_CALENDRIER } from '../shell/navigation';
import { Icone } from '../../widgets/Icone';
import { ANNEES_CALENDRIER, JOURS_SEMAINE, MOIS, bornerAnnee, dateDuJour, grilleMois, moisInitial, type MoisAffiche } from './calendrier';

export interface ProprietesSaisieDate {
  id: string;
  label: string;
  /** Catalogue label: names the calendar button and popover. */
  labelComplet: string;
  valeur: string;
  obligatoire: boolean;
  /** Message given by the form at save time, shown when the input has none of its own. */
  messageFormulaire?: string;
  tooltip?: string;
  surChangement(valeur: string): void;
}

const DELAI_DOUBLE_TOUCHE_MS = 320;
const LARGEUR_CALENDRIER_PX = 300;

export function SaisieDate(p: ProprietesSaisieDate) {
  const [message, setMessage] = useState('');
  const [ouvert, setOuvert] = useState(false);
  const [affiche, setAffiche] = useState<MoisAffiche>(() => moisInitial(p.valeur));
  // The popover opens towards the side of the window that has room for it.
  const [versLaGauche, setVersLaGauche] = useState(false);
  const racine = useRef<HTMLDivElement>(null);
  const champ = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const derniereTouche = useRef(0);

  // Heard from the moment the calendar is in the page (its marker sends back here), not only
  // once it is painted.
  useLayoutEffect(() => {
    if (!ouvert) return;
    const fermer = () => setOuvert(false);
    const appui = (e: Event) => {
      if (racine.current && !racine.current.contains(e.target as Node)) fermer();
    };
    window.addEventListener(EVENEMENT_RETOUR_CALENDRIER, fermer);
    document.addEventListener('mousedown', appui, true);
    return () => {
      window.removeEventListener(EVENEMENT_RETOUR_CALENDRIER, fermer);
      document.removeEventListener('mousedown', appui, true);
    };
  }, [ouvert]);

  const choisir = (texte: string) => {
    p.surChangement(texte);
    const r = verifierDate(texte);
    setMessage(r.valide ? '' : r.message);
    setOuvert(false);
  };

  const saisie = (e: Event) => {
    const el = e.currentTarget as HTMLInputElement;
    const masque = masquerDate(el.value);
    if (el.value !== masque) el.value = masque;
    p.surChangement(masque);
    const r = verifierDateSaisie(masque, p.obligatoire);
    setMessage(r.valide ? '' : r.message);
  };

  const sortie = () => {
    const t = (champ.current?.value ?? '').trim();
    if (t === '') setMessage(p.obligatoire ? MESSAGE_DATE_OBLIGATOIRE : '');
    else {
      const r = verifierDate(t);
      setMessage(r.valide ? '' : r.message);
    }
  };

  const selectionnerSegment = () => {
    const el = champ.current;
    if (!el) return;
    const s = segmentAuCurseur(el.selectionStart ?? 0);
    el.setSelectionRange(s.debut, Math.min(s.fin, el.value.length));
  };

  const toucheRelachee = () => {
    const t = Date.now();
    if (t - derniereTouche.current <= DELAI_DOUBLE_TOUCHE_MS) {
      derniereTouche.current = 0;
      setTimeout(selectionnerSegment, 0);
    } else derniereTouche.current = t;
  };

  const basculer = () => {
    if (!ouvert) {
      setAffiche(moisInitial(p.valeur));
      const gauche = racine.current?.getBoundingClientRect().left ?? 0;
      setVersLaGauche(gauche + LARGEUR_CALENDRIER_PX > window.innerWidth - 8);
    }
    setOuvert(!ouvert);
  };

  const touche = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && ouvert) {
      e.preventDefault();
      e.stopPropagation();
      setOuvert(false);
    }
  };

  const ouvrirSysteme = () => {
    const el = systeme.current;
    if (!el) return;
    const r = verifierDate(p.valeur);
    el.value = r.valide ? r.iso : '';
    try {
      el.showPicker();
    } catch {
      el.click();
    }
  };

  const affiche_ = message || p.messageFormulaire || '';
  const idMessage = `${p.id}-message`;
  const jourCourant = verifierDate(p.valeur);
  const [aC, mC, jC] = jourCourant.valide ? jourCourant.iso.split('-').map(Number) : [0, 0, 0];

  return (
    <div class="mavelo-champ mavelo-champ-date" ref={racine} onKeyDown={touche}>
      <label for={p.id} title={p.tooltip}>
        {p.label}
        {p.obligatoire ? ' *' : ''}
      </label>
      <div class="mavelo-date-ligne">
        <input
          ref={champ}
          id={p.id}
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          value={p.valeur}
          aria-invalid={affiche_ ? 'true' : 'false'}
          aria-describedby={affiche_ ? idMessage : undefined}
          onInput={saisie}
          onBlur={sortie}
          onDblClick={selectionnerSegment}
          onTouchEnd={toucheRelachee}
        />
        <button
          type="button"
          class="mavelo-btn mavelo-btn-icone"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${p.labelComplet}`}
          aria-expanded={ouvert}
          onClick={basculer}
        >
          <Icone nom="calendrier" />
        </button>
        <input
          ref={systeme}
          type="date"
          class="mavelo-date-systeme"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => {
            const v = (e.currentTarget as HTMLInputElement).value;
            if (v) choisir(isoVersFrancais(v));
          }}
        />
      </div>
      {ouvert && (
        <div
          class={`mavelo-calendrier${versLaGauche ? ' mavelo-calendrier-droite' : ''}`}
          role="dialog"
          aria-label={`Calendrier ${p.labelComplet}`}
          {...{ [ATTRIBUT_CALENDRIER_OUVERT]: '' }}
        >
          <div class="mavelo-cal-haut">
            <button
              type="button"
              class="mavelo-btn"
              title="Reculer de 10 ans"
              onClick={() => setAffiche({ ...affiche, annee: bornerAnnee(affiche.annee - 10) })}
            >
              -10a
            </button>
            <select
              aria-label="Mois"
              value={affiche.mois}
              onChange={(e) => setAffiche({ ...affiche, mois: Number((e.currentTarget as HTMLSelectElement).value) })}
            >
              {MOIS.map((m, i) => (
                <option value={i + 1}>{m}</option>
              ))}
            </select>
            <select
              aria-label="Année"
              value={affiche.annee}
              onChange={(e) => setAffiche({ ...affiche, annee: Number((e.currentTarget as HTMLSelectElement).value) })}
            >
              {ANNEES_CALENDRIER.map((a) => (
                <option value={a}>{a}</option>
              ))}
            </select>
            <button
              type="button"
              class="mavelo-btn"
              title="Avancer de 10 ans"
              onClick={() => setAffiche({ ...affiche, annee: bornerAnnee(affiche.annee + 10) })}
            >
              +10a
            </button>
          </div>
          <div class="mavelo-cal-grille">
            {JOURS_SEMAINE.map((j) => (
              <span class="mavelo-cal-jsem">{j}</span>
            ))}
            {grilleMois(affiche).map((j) =>
              j === null ? (
                <span />
              ) : (
                <button
                  type="button"
                  class={`mavelo-cal-jour${aC === affiche.annee && mC === affiche.mois && jC === j ? ' mavelo-cal-actif' : ''}`}
                  onClick={() => choisir(dateDuJour(affiche.annee, affiche.mois, j))}
                >
                  {j}
                </button>
              ),
            )}
          </div>
          <div class="mavelo-cal-pied">
            <button
              type="button"
              class="mavelo-btn"
              onClick={() => {
                p.surChangement(aujourdhui());
                setMessage('');
                setOuvert(false);
              }}
            >
              Aujourd'hui
            </button>
            <button type="button" class="mavelo-btn" title="Sélecteur système" onClick={ouvrirSysteme}>
              Système
            </button>
            <button type="button" class="mavelo-btn" onClick={() => setOuvert(false)}>
              Fermer
            </button>
          </div>
        </div>
      )}
      {affiche_ && (
        <p class="mavelo-champ-erreur" id={idMessage}>
          {affiche_}
        </p>
      )}
    </div>
  );
}

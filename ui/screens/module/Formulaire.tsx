// The entry form, generated from the module's fields and laid out by the form rules.
import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DescripteurChamp, DescripteurModule } from '../../core/catalogue';
import { valeurAffichee } from '../../core/affichage';
import type { ValeursFiche } from '../../core/fiche';
import { erreurNombre } from '../../core/formulaire';
import { nombrePourSaisie, valeurNombreSaisi } from '../../core/nombres';
import { Icone } from '../../widgets/Icone';
import { SaisieDate } from '../composants/SaisieDate';
import { estChampTelephone } from '../formulaire/libelles';
import { colonnesTelephone } from '../formulaire/demiColonne';
import { dispositionLarge } from '../formulaire/largeurs';
import { presentationChamps, type PresentationChamp } from '../formulaire/presentation';

export const LARGEUR_TELEPHONE = 640;
export const LARGEUR_RANGEES = 768;

export interface ProprietesFormulaire {
  module: DescripteurModule;
  valeurs: ValeursFiche;
  erreurs: Record<string, string>;
  edition: boolean;
  devise: string;
  largeurFenetre: number;
  /** Offered for a new record outside training mode when the shell allows it. */
  surEntrainement?: () => void;
  surChangement(cle: string, valeur: unknown): void;
  /** A save is running: the submit button shows it and takes no press. */
  enCours: boolean;
  surAnnuler(): void;
  surSoumettre(): void;
}

const texte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

function Entree(p: {
  champ: DescripteurChamp;
  pres: PresentationChamp;
  valeur: unknown;
  devise: string;
  valeursFiche: ValeursFiche;
  surChangement(v: unknown): void;
}) {
  const { champ, pres } = p;
  /** The text as typed while the box has focus: a number being typed is never rewritten under the cursor. */
  const [saisie, setSaisie] = useState<string | null>(null);
  const id = `champ-${champ.cle}`;
  const commun = { id, title: pres.tooltip, 'aria-describedby': `${id}-hint` };
  if (champ.type === 'select' || champ.type === 'statut') {
    return (
      <select {...commun} value={texte(p.valeur)} onChange={(e) => p.surChangement((e.currentTarget as HTMLSelectElement).value)}>
        <option value="">Sélectionner...</option>
        {(champ.options ?? []).map((o) => (
          <option value={o}>{o}</option>
        ))}
      </select>
    );
  }
  if (champ.type === 'textarea') {
    return (
      <textarea
        {...commun}
        rows={3}
        placeholder={pres.placeholder}
        value={texte(p.valeur)}
        onInput={(e) => p.surChangement((e.currentTarget as HTMLTextAreaElement).value)}
      />
    );
  }
  if (champ.type === 'calcule') {
    return <input {...commun} class="mavelo-calcule" readOnly value={valeurAffichee(champ, p.valeursFiche[champ.cle], p.devise)} />;
  }
  const nombre = champ.type === 'entier' || champ.type === 'montant';
  const tel = estChampTelephone(champ);
  return (
    <input
      {...commun}
      class={champ.auto !== undefined ? 'mavelo-auto' : undefined}
      type={tel ? 'tel' : 'text'}
      inputMode={tel ? 'tel' : nombre ? 'numeric' : undefined}
      placeholder={pres.placeholder}
      value={nombre ? (saisie ?? nombrePourSaisie(p.valeur, champ.type, false)) : texte(p.valeur)}
      onFocus={() => nombre && setSaisie(nombrePourSaisie(p.valeur, champ.type, true))}
      onBlur={() => setSaisie(null)}
      onInput={(e) => {
        const el = e.currentTarget as HTMLInputElement;
        if (!nombre) {
          p.surChangement(el.value);
          return;
        }
        setSaisie(el.value);
        p.surChangement(valeurNombreSaisi(el.value));
      }}
    />
  );
}

export function Formulaire(p: ProprietesFormulaire) {
  const champs = p.module.champs;
  const presentation = useMemo(() => presentationChamps(champs, p.devise), [champs, p.devise]);
  const places = useMemo(() => dispositionLarge(champs), [champs]);
  const demi = useMemo(() => colonnesTelephone(presentation.map((x) => x.compatibleDemiColonne)), [presentation]);
  const telephone = p.largeurFenetre < LARGEUR_TELEPHONE;
  const enRangees = p.largeurFenetre >= LARGEUR_RANGEES;

  const bloc = (i: number) => {
    const champ = champs[i];
    const pres = presentation[i];
    const largeur = enRangees ? places[i].pourcentage : telephone && demi[i] === 'half' ? 50 : 100;
    const style = { flex: `0 0 calc(${largeur}% - var(--mavelo-gap-form))` };
    const classe = `mavelo-champ-bloc${places[i].profil === 'compact' && enRangees ? ' mavelo-champ-compact' : ''}`;
    // A filled number is judged as it is typed (a decimal amount is refused at once, and the
    // message goes once it is corrected); the other messages come from the last send.
    const valeur = p.valeurs[champ.cle];
    const nombreSaisi = (champ.type === 'entier' || champ.type === 'montant') && texte(valeur).trim() !== '';
    const erreur = nombreSaisi ? erreurNombre(champ, valeur, p.devise) : p.erreurs[champ.cle];
    if (champ.type === 'date') {
      return (
        <div class={classe} style={style}>
          <SaisieDate
            id={`champ-${champ.cle}`}
            label={pres.label}
            labelComplet={pres.labelComplet}
            tooltip={pres.tooltip}
            valeur={texte(p.valeurs[champ.cle])}
            obligatoire={Boolean(champ.obligatoire)}
            messageFormulaire={erreur}
            surChangement={(v) => p.surChangement(champ.cle, v)}
          />
        </div>
      );
    }
    return (
      <div class={classe} style={style}>
        <div class="mavelo-champ">
          <div class="mavelo-champ-entete">
            <label for={`champ-${champ.cle}`} title={pres.tooltip}>
              {pres.label}
              {champ.obligatoire ? ' *' : ''}
            </label>
            <span class="mavelo-aide" title={pres.hint} aria-hidden="true">
              ?
            </span>
          </div>
          <Entree
            champ={champ}
            pres={pres}
            valeur={p.valeurs[champ.cle]}
            devise={p.devise}
            valeursFiche={p.valeurs}
            surChangement={(v) => p.surChangement(champ.cle, v)}
          />
          <div class="mavelo-champ-hint" id={`champ-${champ.cle}-hint`}>
            {pres.hint}
          </div>
          {erreur && <p class="mavelo-champ-erreur">{erreur}</p>}
        </div>
      </div>
    );
  };

  // Opened ready to type: the first field that takes input has the focus.
  const cadre = useRef<HTMLFormElement>(null);
  useLayoutEffect(() => {
    const premier = cadre.current?.querySelector<HTMLElement>('[id^="champ-"]:is(input, select, textarea):not([readonly]):not([disabled])');
    premier?.focus({ preventScroll: true });
  }, []);

  const rangees: number[][] = [];
  if (enRangees) places.forEach((pl, i) => (rangees[pl.rangee] ??= []).push(i));
  else rangees.push(champs.map((_, i) => i));

  return (
    <form
      ref={cadre}
      class="mavelo-module-carte mavelo-formulaire"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        p.surSoumettre();
      }}
    >
      <div class="mavelo-formulaire-entete">
        <h2>
          {p.edition ? 'Modifier' : 'Enregistrer'} — {p.module.objetCentral}
        </h2>
        {!p.edition && p.surEntrainement && (
          <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={p.surEntrainement}>
            <Icone nom="formation" /> S'entraîner sur ce formulaire
          </button>
        )}
      </div>
      {rangees.map((r) => (
        <div class="mavelo-form-rangee">{r.map(bloc)}</div>
      ))}
      <div class="mavelo-actions mavelo-formulaire-pied">
        <button type="button" class="mavelo-btn" onClick={p.surAnnuler}>
          Annuler
        </button>
        <button type="submit" class="mavelo-btn mavelo-btn-primaire" disabled={p.enCours} aria-busy={p.enCours}>
          {p.edition ? 'Mettre à jour' : 'Enregistrer'}
        </button>
      </div>
    </form>
  );
}
